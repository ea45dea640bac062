/*
 * Registers the commands that add, lift and list address bans, each a lambda that turns its
 * arguments into calls on the shared BanList. The table keeps a reference to bans, so the list
 * must outlive it, while now and closeFrom are copied.
 */
#include "engine/console/ban_commands.h"

namespace engine::console {

void AddBanCommands(CommandTable& table, BanList& bans, std::function<std::time_t()> now,
                    std::function<int(const std::string& address)> closeFrom) {
  table.Add("ban", "ADDRESS [MINUTES]", "refuses an IPv4 address, for MINUTES or until unban", 1, 2,
            [&bans, now, closeFrom](const CommandLine& c) {
              std::string address = CanonicalIPv4(c.args[0]);
              if (address.empty()) return Failed("ban wants a numeric IPv4 address such as 203.0.113.7");
              // Zero stands for a ban without end. It cannot be typed, as the parser's lower bound
              // is 1, so it only means that MINUTES was left out.
              long long minutes = 0;
              if (c.args.size() == 2 && !ParseBoundedInt(c.args[1], 1, kMaxBanMinutes, minutes)) {
                return Failed("MINUTES must be a whole number from 1 to " + std::to_string(kMaxBanMinutes));
              }
              const std::time_t t = now();
              std::string error;
              if (!bans.Ban(address, minutes > 0 ? t + minutes * 60 : 0, t, error)) return Failed(error);
              // Connections are closed only after the ban is stored, so a failed ban disconnects
              // nobody; an empty closeFrom counts as 0 closed.
              const int closed = closeFrom ? closeFrom(address) : 0;
              return Ok("banned " + address + (minutes > 0 ? " for " + std::to_string(minutes) + " minutes" : "") +
                        (closed > 0 ? ", closed " + std::to_string(closed) + " connection(s)" : ""));
            });
  table.Add("unban", "ADDRESS", "lifts the ban of an address", 1, 1, [&bans, now](const CommandLine& c) {
    std::string error;
    if (bans.Unban(c.args[0], now(), error)) return Ok("unbanned " + CanonicalIPv4(c.args[0]));
    // An empty error means there was no such ban; otherwise it holds the reason for the failure.
    return Failed(error.empty() ? c.args[0] + " is not banned" : error);
  });
  table.Add("bans", "", "lists the bans in force", 0, 0, [&bans, now](const CommandLine&) {
    const std::time_t t = now();
    auto list = bans.List(t);
    std::string out = std::to_string(list.size()) + " ban(s)";
    for (const BanEntry& b : list) {
      // Time left is rounded up to whole minutes: 61 seconds give (61 + 59) / 60 = 2, and 1 second
      // still shows 1.
      out += "\n  " + b.address + "  " +
             (b.untilUnix == 0 ? std::string("until lifted")
                               : std::to_string((b.untilUnix - t + 59) / 60) + " minute(s) left");
    }
    return Ok(out);
  });
}

}  // namespace engine::console
