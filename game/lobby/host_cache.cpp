// The saved copy of the last host list: "countListSaveHost" hosts under "hostName_" + i ...
// "buildVersion_" + i, and the time stamp of the fetch under "lastTimeStamp".
#include <charconv>
#include <string>

#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/lobby/network_master_client.h"

namespace game {

namespace {

constexpr int kMaxCachedLimit = 10000;  // no host takes more players; a larger value is damage

bool Plausible(const MasterMsgTypes::Room& r) {
  return !r.hostIPadres.empty() && r.hostPort >= 1 && r.hostPort <= 65535 && r.playerLimit >= 0 &&
         r.playerLimit <= kMaxCachedLimit && r.currentPlayer >= 0 && r.currentPlayer <= kMaxCachedLimit;
}

}  // namespace

bool ParseStamp(const std::string& text, int64_t* out) {
  // from_chars takes a leading minus sign ("-0" would read as 0): digits only.
  if (text.empty() || text.size() > 19 || text[0] < '0' || text[0] > '9') return false;
  const char* b = text.data();
  const char* e = b + text.size();
  auto r = std::from_chars(b, e, *out);
  return r.ec == std::errc() && r.ptr == e && *out >= 0;
}

std::optional<std::vector<MasterMsgTypes::Room>> NetworkMasterClient::LoadCachedHosts(PlayerPrefs& prefs) {
  int count = prefs.GetInt(KeyCountListSaveHost);
  if (count < 0 || count > kMaxHosts) return std::nullopt;
  std::vector<Room> list(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Room& r = list[static_cast<size_t>(i)];
    r.hostName = prefs.GetString(KeyHostName(i));
    r.hostIPadres = prefs.GetString(KeyHostIPadres(i));
    r.hostPort = prefs.GetInt(KeyHostPort(i));
    r.playerLimit = prefs.GetInt(KeyPlayerLimit(i));
    r.currentPlayer = prefs.GetInt(KeyCurrentPlayer(i));
    r.buildVersion = prefs.GetString(KeyBuildVersion(i));
    // A missing or damaged key spoils the whole copy: better a fresh fetch than a wrong host.
    if (!Plausible(r)) return std::nullopt;
  }
  return list;
}

void NetworkMasterClient::SaveCachedHosts(PlayerPrefs& prefs, const std::vector<Room>& list, std::time_t now) {
  prefs.SetInt(KeyCountListSaveHost, static_cast<int32_t>(list.size()));
  for (size_t k = 0; k < list.size(); ++k) {
    int i = static_cast<int>(k);
    const Room& r = list[k];
    prefs.SetString(KeyHostName(i), r.hostName);
    prefs.SetString(KeyHostIPadres(i), r.hostIPadres);
    prefs.SetInt(KeyHostPort(i), r.hostPort);
    prefs.SetInt(KeyPlayerLimit(i), r.playerLimit);
    prefs.SetInt(KeyCurrentPlayer(i), r.currentPlayer);
    prefs.SetString(KeyBuildVersion(i), r.buildVersion);
  }
  prefs.SetString(KeyLastTimeStamp, std::to_string(static_cast<int64_t>(now)));
}

}  // namespace game
