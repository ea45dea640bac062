// Fuzzes the operator console's command handling: each input line through the parser, a command
// table shaped like the servers' (word, usage and argument-count checks, whole-number bounds), the
// shared ban commands on an in-memory ban list (address parsing, SQLite with bound values), the
// reply's formatting and the audit log's quoting.
//
// Input: text; every newline starts another command, as on the terminal or the control socket.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "engine/console/admin_console.h"
#include "engine/console/audit_log.h"
#include "engine/console/ban_commands.h"
#include "engine/console/ban_list.h"
#include "engine/console/command_table.h"
#include "engine/core/log.h"

using namespace engine::console;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::log::SetQuiet(true);
    return true;
  }();
  (void)quiet;
  auto bans = BanList::OpenInMemory();
  if (!bans) return 0;
  std::time_t now = 1800000000;
  CommandTable table;
  AddBanCommands(table, *bans, [&] { return now++; }, [](const std::string& a) { return a.size() % 3 == 0 ? 1 : 0; });
  table.Add("kick", "NAME|ID", "", 1, -1, [](const CommandLine& c) {
    long long id = 0;
    return ParseBoundedInt(c.rest, 1, 1 << 30, id) ? Ok("kicked " + std::to_string(id)) : Failed("no " + c.rest);
  });
  table.Add("maxplayers", "N", "", 1, 1, [](const CommandLine& c) {
    long long n = 0;
    return ParseBoundedInt(c.args[0], 1, 50, n) ? Ok(std::to_string(n)) : Failed("N");
  });
  table.Add("say", "TEXT", "", 1, -1, [](const CommandLine& c) { return Ok(c.rest + "\n\n" + c.args.back()); });
  table.Add("quit", "", "", 0, 0, [](const CommandLine&) { return Ok("bye"); });

  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (!input.empty()) {
    size_t nl = input.find('\n');
    std::string_view line = input.substr(0, nl);
    CommandResult r = table.Execute(line);
    std::string reply = FormatReply(r);
    // A reply is never cut short by one of its own lines: only its end is an empty line.
    if (reply.size() < 2 || reply.compare(reply.size() - 2, 2, "\n\n") != 0 || reply.find("\n\n") != reply.size() - 2) {
      __builtin_trap();
    }
    std::string audit = AuditLog::Format(now, "socket(uid=0)", r.ok, line, r.text);
    for (char c : audit) {
      if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();  // one line, no control bytes
    }
    if (nl == std::string_view::npos) break;
    input.remove_prefix(nl + 1);
  }
  for (const BanEntry& b : bans->List(now)) {
    if (CanonicalIPv4(b.address) != b.address) __builtin_trap();
  }
  return 0;
}
