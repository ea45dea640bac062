/*
 * Reports the installation and the day's use to the web service. Start makes sure an install date
 * is saved, then starts up to two independent coroutines. Each posts a form, waits for the reply
 * frame by frame and saves its preference only on the exact expected word; Start reads those
 * preferences in the next run to decide what still has to be sent.
 */
#include "game/online/reg_download_game.h"

#include <string>

#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/http/http.h"
#include "engine/platform/platform.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/online/web_replies.h"
#include "game/online/web_services.h"

namespace game {

std::string RegDownloadGame::Today() {
  engine::LocalTime t = engine::Platform::Of(world()).Now();
  return ShortDate(t.year, t.month, t.day);
}

void RegDownloadGame::Start() {
  PlayerPrefs& prefs = PlayerPrefs::Of(world());
  std::string today = Today();
  // Comes before the configured check, so a run without a web address still fixes the first date,
  // and before InstallReport, which reads the date back from the preferences. A date already saved
  // is not overwritten.
  if (prefs.GetString(KeyInstDate).empty()) prefs.SetString(KeyInstDate, today);
  if (!WebServices::Of(world()).configured()) return;
  if (prefs.GetInt(KeyRegInst) == 0) StartCoroutine(InstallReport());
  if (prefs.GetString(KeyDailyDate) != today) StartCoroutine(DailyReport());
}

engine::Routine RegDownloadGame::InstallReport() {
  WebServices& web = WebServices::Of(world());
  engine::http::Form form;
  form.Add("command", "regInstal")
      .Add("nameGame", engine::Platform::Of(world()).applicationIdentifier)
      .Add("dateInst", PlayerPrefs::Of(world()).GetString(KeyInstDate));
  auto req = engine::http::HttpSystem::Of(world()).PostForm(web.webBase + "/myScripts/GameInstal.php", form);
  while (!req->done()) co_await engine::NextFrame();
  if (req->ok() && req->text() == "instReg") {
    PlayerPrefs::Of(world()).SetInt(KeyRegInst, 1);
    web.state.installReported = true;
  }
}

engine::Routine RegDownloadGame::DailyReport() {
  WebServices& web = WebServices::Of(world());
  engine::http::Form form;
  form.Add("command", "dailyActivity")
      .Add("nameGame", engine::Platform::Of(world()).applicationIdentifier)
      .Add("dateActivity", Today());
  auto req = engine::http::HttpSystem::Of(world()).PostForm(web.webBase + "/myScripts/GameInstal.php", form);
  while (!req->done()) co_await engine::NextFrame();
  if (req->ok() && req->text() == "activityReg") {
    PlayerPrefs::Of(world()).SetString(KeyDailyDate, Today());
    web.state.activityReported = true;
  }
}

}  // namespace game
