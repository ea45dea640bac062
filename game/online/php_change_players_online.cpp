/*
 * Sends a game server's player count to the web service, on a timer and on demand. Start and
 * Update both go through SendSetPlayerOnline, which stores the count and, if a web address is
 * configured, starts Post to send it.
 */
#include "game/online/php_change_players_online.h"

#include <string>

#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/http/http.h"
#include "game/foundation/build_version.h"
#include "game/online/web_services.h"

namespace game {

void phpChangePlayersOnline::Start() {
  timeSendData = world().time().t() + kReportInterval;
  SendSetPlayerOnline(0);
}

void phpChangePlayersOnline::Update() {
  if (world().time().t() < timeSendData) return;
  timeSendData = world().time().t() + kReportInterval;
  SendSetPlayerOnline(curPlayerOnline);
}

void phpChangePlayersOnline::SendSetPlayerOnline(int newValue) {
  curPlayerOnline = newValue;
  if (!WebServices::Of(world()).configured()) return;
  StartCoroutine(Post(newValue));
}

engine::Routine phpChangePlayersOnline::Post(int count) {
  WebServices& web = WebServices::Of(world());
  engine::http::Form form;
  form.Add("command", "setPlayersOnline").Add("curOnline", std::to_string(count));
  if (gamePort > 0) form.Add("port", std::to_string(gamePort));
  form.Add("version", BuildVersion::Of(world()).version);
  auto req = engine::http::HttpSystem::Of(world()).PostForm(web.webBase + "/MoxIndex.php", form);
  // Recorded as soon as the request is made, whatever comes back, so the dump shows the last count
  // sent and not one acknowledged.
  web.state.playersReported = count;
  while (!req->done()) co_await engine::NextFrame();
}

}  // namespace game
