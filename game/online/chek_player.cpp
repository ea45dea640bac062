/*
 * Fetches two player counts from the web service and writes them into the panel. Start and
 * RefreshData both go through SendBoth, which starts two independent coroutines, so the replies
 * may arrive in either order and one can fail without holding up the other. Each accepted result
 * is also recorded in the state kept by WebServices.
 */
#include "game/online/chek_player.h"

#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/http/http.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/online/web_replies.h"
#include "game/online/web_services.h"
#include "game/ui/server_list.h"

namespace game {

namespace {

// Accepts 1 to 18 digits, without sign or space. The total is shown and saved as text and never
// converted, so this test alone bounds its length and keeps markup out of the label.
bool IsCount(const std::string& s) {
  if (s.empty() || s.size() > 18) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

void ChekPlayer::Start() { SendBoth(); }

void ChekPlayer::RefreshData() {
  // Cleared before sending, so a failed or rejected reply leaves an empty label and not an
  // outdated number.
  if (textTotalPlayer) textTotalPlayer->text.clear();
  if (textTotalForDay) textTotalForDay->text.clear();
  SendBoth();
}

void ChekPlayer::SendBoth() {
  if (!WebServices::Of(world()).configured()) return;
  StartCoroutine(Total());
  StartCoroutine(Today());
}

engine::Routine ChekPlayer::Total() {
  WebServices& web = WebServices::Of(world());
  auto req = engine::http::HttpSystem::Of(world()).PostForm(web.webPlainBase + "/MoxIndex.php",
                                                             engine::http::Form().Add("command", "getUserCount"));
  while (!req->done()) co_await engine::NextFrame();
  if (!req->ok()) {
    engine::log::Info("Ошибка: " + req->error());
    co_return;
  }
  if (!IsCount(req->text())) co_return;
  engine::log::Info(req->text());
  PlayerPrefs& prefs = PlayerPrefs::Of(world());
  // Read before SetString below replaces it: with 120 saved and a reply of 125, the label shows
  // 125 and a grey 120, and 125 is the next previous value.
  std::string previous = CleanServerText(prefs.GetString(KeyLastNumber));
  std::string shown = "Players: " + req->text() + " | <color=grey>" + previous + "</color>";
  if (textTotalPlayer) textTotalPlayer->text = shown;
  web.state.totals = "Players: " + req->text() + " | " + previous;
  prefs.SetString(KeyLastNumber, req->text());
}

engine::Routine ChekPlayer::Today() {
  WebServices& web = WebServices::Of(world());
  auto req = engine::http::HttpSystem::Of(world()).PostForm(web.webPlainBase + "/MoxIndex.php",
                                                             engine::http::Form().Add("command", "getUserToDay"));
  while (!req->done()) co_await engine::NextFrame();
  if (!req->ok()) {
    engine::log::Info("Ошибка: " + req->error());
    co_return;
  }
  std::optional<int> n = ParseDecimal(req->text());
  if (!n || *n < 0) co_return;
  if (textTotalForDay) textTotalForDay->text = std::to_string(*n);
  if (ImageToDayChart) {
    if (auto* r = ImageToDayChart->gameObject()->GetComponent<engine::RectTransform>()) {
      // The cast comes before the division, since an integer 500 / 2000 would be 0. As floats, 500
      // gives 0.25 * 400 = 100. There is no upper limit: 3000 gives 600.
      r->SetSize(engine::Vec2(100, static_cast<float>(*n) / 2000.0f * 400.0f));
    }
  }
  web.state.todayCount = *n;
}

}  // namespace game
