#pragma once
// AdminConsole: an operator's console for a server program. Commands come from the terminal
// (TerminalLines) and from the control socket "console.sock" in the data directory
// (ControlSocket); each is run on the main thread from Poll() through the program's CommandTable,
// answered where it came from and written to the audit log "console-audit.log" beside it.
//
// A reply is the result's lines, the first starting with "ok: " or "error: ", then an empty line
// (the end of the reply on the control socket). Empty terminal lines are ignored.
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/console/audit_log.h"
#include "engine/console/command_table.h"
#include "engine/console/control_socket.h"

namespace engine::console {

class TerminalLines;

inline constexpr const char* kControlSocketName = "console.sock";
inline constexpr const char* kAuditLogName = "console-audit.log";
inline constexpr const char* kBanListName = "bans.sqlite";

struct ConsoleSetup {
  std::filesystem::path dataDir;  // empty: neither control socket nor audit file
  int terminalFd = -1;            // STDIN_FILENO to read the terminal; -1: no terminal
};

class AdminConsole {
 public:
  AdminConsole();
  ~AdminConsole();
  AdminConsole(const AdminConsole&) = delete;
  AdminConsole& operator=(const AdminConsole&) = delete;

  // Opens what the setup asks for; what cannot be opened is logged (a warning) and left out.
  void Open(const ConsoleSetup& setup);
  // Runs every command that has arrived: the terminal's, then the control socket's.
  void Poll();
  // Runs one command as if it came from `origin` (recorded and answered through `reply`).
  void Run(std::string_view line, std::string_view origin, const std::function<void(const std::string&)>& reply);

  CommandTable& commands() { return commands_; }
  bool SocketOpen() const { return socket_.IsOpen(); }
  const std::filesystem::path& SocketPath() const { return socket_.path(); }

  // Where terminal replies go (stdout by default; a full-screen view may take them).
  std::function<void(const std::string&)> terminalOut;
  std::function<std::time_t()> wallClock;

 private:
  CommandTable commands_;
  std::unique_ptr<TerminalLines> terminal_;
  ControlSocket socket_;
  AuditLog audit_;
};

// The reply text for a result: "ok: ..." or "error: ...", each line ended, then an empty line.
std::string FormatReply(const CommandResult& result);

}  // namespace engine::console
