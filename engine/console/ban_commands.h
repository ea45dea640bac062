#pragma once
// The ban commands both servers share: `ban ADDRESS [MINUTES]` (no minutes: until lifted; the
// address's live connections are closed as well), `unban ADDRESS` and `bans` (the list).
#include <ctime>
#include <functional>
#include <string>

#include "engine/console/ban_list.h"
#include "engine/console/command_table.h"

namespace engine::console {

inline constexpr long long kMaxBanMinutes = 10LL * 366 * 24 * 60;  // ten years

// `closeFrom(address)` closes the address's connections and returns how many it closed.
void AddBanCommands(CommandTable& table, BanList& bans, std::function<std::time_t()> now,
                    std::function<int(const std::string& address)> closeFrom);

}  // namespace engine::console
