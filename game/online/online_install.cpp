/*
 * Connects the online services to a world at start-up and shows their condition in the dump.
 * InstallOnline hands the settings to WebServices, then builds the HTTP options with lower limits
 * and installs the HTTP system with them. OnlineDump gathers the shared WebServices state, the
 * saved preferences, the banner object, the server entries and the HTTP counters into one JSON
 * object. InstallOnlineAutomation registers that function as a dump section.
 */
#include "game/online/online_install.h"

#include <algorithm>

#include "engine/app/app.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/http/http.h"
#include "engine/settings/settings.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "engine/ui/text.h"
#include "game/online/ads_my_games.h"
#include "game/online/php_form.h"
#include "game/ui/server_list.h"
#include "game/online/web_services.h"
#include "game/ui/interface_hooks.h"

namespace game {

void InstallOnline(engine::World& world, const engine::Settings& s) {
  WebServices::Of(world).Configure(s);
  engine::http::Options o;
  o.caFile = s.GetString("http.caFile", "");
  // The option's own default is the fallback, and the floor keeps a zero or negative setting from
  // becoming the limit: 0 gives 0.1 s, 15 stays 15.
  o.timeoutSeconds = std::max(0.1f, s.GetFloat("http.timeoutSeconds", static_cast<float>(o.timeoutSeconds)));
  o.connectTimeoutSeconds =
      std::max(0.1f, s.GetFloat("http.connectTimeoutSeconds", static_cast<float>(o.connectTimeoutSeconds)));
  // Clamped as an int before the cast, because a negative value cast to size_t would become an
  // enormous limit: -1 gives 1 byte here.
  o.maxReplyBytes = static_cast<size_t>(std::max(1, s.GetInt("http.maxReplyBytes", static_cast<int>(o.maxReplyBytes))));
  o.maxPictureBytes =
      static_cast<size_t>(std::max(1, s.GetInt("http.maxPictureBytes", static_cast<int>(o.maxPictureBytes))));
  engine::http::HttpSystem::Install(world, o);
}

nlohmann::json OnlineDump(engine::World& world) {
  WebServices& web = WebServices::Of(world);
  const WebServices::State& st = web.state;
  PlayerPrefs& prefs = PlayerPrefs::Of(world);
  nlohmann::json banner = {{"state", st.banner}, {"number", st.bannerNumber}, {"store", st.bannerStore}};
  if (AdsMyGames* ads = world.FindObjectOfType<AdsMyGames>(true)) {
    banner["shown"] = ads->PanelBaner && ads->PanelBaner->activeInHierarchy();
    // Width and height as a pair, or JSON null while there is no texture. When the world has no
    // AdsMyGames, "shown", "picture" and "numberLine" are absent altogether, so a reader of the
    // dump must allow for both cases.
    banner["picture"] = ads->textureAds ? nlohmann::json::array({ads->textureAds->width, ads->textureAds->height})
                                        : nlohmann::json();
    banner["numberLine"] = ads->numberLine;
  }
  nlohmann::json rows = nlohmann::json::array();
  if (phpForm* form = world.FindObjectOfType<phpForm>(true)) {
    for (const auto& ref : form->entries()) {
      engine::GameObject* o = ref.Get();
      // Entries can be destroyed from outside, as the lobby's list clears the same container, so a
      // dead or dying one is skipped and not dumped as a row.
      ButtonServer* e = o && !o->destroyPending() ? o->GetComponent<ButtonServer>() : nullptr;
      if (!e) continue;
      rows.push_back({{"name", e->TextNameServer ? e->TextNameServer->text : ""},
                      {"players", e->TextPlayerServer ? e->TextPlayerServer->text : ""},
                      {"version", e->ActualBuildVersion},
                      {"address", e->ipServer},
                      {"port", e->portServer},
                      {"room", e->HasRoom()},
                      {"object", o->name()}});
    }
  }
  engine::http::HttpSystem& http = engine::http::HttpSystem::Of(world);
  return {
      {"configured", web.configured()},
      {"reachable", st.reachable},
      {"serverRows", rows},
      {"totals", st.totals},
      {"todayCount", st.todayCount},
      {"installReported", st.installReported},
      {"activityReported", st.activityReported},
      {"regInst", prefs.GetInt(KeyRegInst)},
      {"instDate", prefs.GetString(KeyInstDate)},
      {"dailyDate", prefs.GetString(KeyDailyDate)},
      {"banner", banner},
      {"lastOpenedAddress", LastOpenedAddress(world)},
      {"playersReported", st.playersReported},
      {"http", {{"started", http.started()}, {"failed", http.failed()}, {"inFlight", http.inFlight()}}},
  };
}

void InstallOnlineAutomation(engine::App& app) { app.dumper().AddSection("online", OnlineDump); }

}  // namespace game
