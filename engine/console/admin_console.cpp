/*
 * Feeds command lines from two sources, a terminal and a control socket, through one path:
 * execute, record, reply. Open sets up the sources and Poll drains them, handing each line to Run
 * with its origin and a way to answer. A source or log that fails to open does not stop the
 * others.
 */
#include "engine/console/admin_console.h"

#include <cstdio>

#include "engine/console/terminal_lines.h"
#include "engine/core/log.h"

namespace engine::console {

// Blank lines inside the result are dropped, because one would end the reply early: a good result
// "a\n\nb" becomes "ok: a\nb\n\n". The first line is kept even when empty, so the status is still
// sent.
std::string FormatReply(const CommandResult& result) {
  std::string out = result.ok ? "ok: " : "error: ";
  std::string_view text = result.text;
  bool first = true;
  while (true) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (first || !line.empty()) out += std::string(line) + "\n";  // an empty line ends the reply
    first = false;
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out + "\n";
}

AdminConsole::AdminConsole()
    : terminalOut([](const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
      }),
      wallClock([] { return std::time(nullptr); }) {}

// Defined here because unique_ptr needs the complete TerminalLines to delete it, and the header
// only declares that type.
AdminConsole::~AdminConsole() = default;

void AdminConsole::Open(const ConsoleSetup& setup) {
  if (setup.terminalFd >= 0) terminal_ = std::make_unique<TerminalLines>(setup.terminalFd);
  if (setup.dataDir.empty()) {
    log::Warning("console: no data directory, so no control socket and no audit log");
    return;
  }
  std::string error;
  if (!audit_.Open(setup.dataDir / kAuditLogName, error)) log::Warning("console: " + error);
  if (socket_.Open(setup.dataDir / kControlSocketName, error)) {
    log::Info("console: control socket " + socket_.path().string());
  } else {
    log::Warning("console: " + error + "; the console takes terminal lines only");
  }
}

void AdminConsole::Run(std::string_view line, std::string_view origin,
                       const std::function<void(const std::string&)>& reply) {
  CommandResult result = commands_.Execute(line);
  // The audit log gets the raw result text, without the status prefix, and is written before the
  // answer goes out.
  audit_.Record(wallClock(), origin, result.ok, line, result.text);
  reply(FormatReply(result));
}

void AdminConsole::Poll() {
  if (terminal_) {
    for (const std::string& line : terminal_->Take()) {
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      Run(line, "terminal", terminalOut);
    }
  }
  for (ControlRequest& r : socket_.Poll()) {
    std::string origin = "socket(uid=" + std::to_string(r.uid) + ")";
    if (r.refused) {
      // A refused connection leaves an audit entry with an empty command and never reaches the
      // command table.
      audit_.Record(wallClock(), origin, false, "", "connection refused: another user");
      log::Warning("console: refused a control connection from uid " + std::to_string(r.uid));
      continue;
    }
    Run(r.line, origin, [&](const std::string& text) { socket_.Reply(r.client, text); });
  }
}

}  // namespace engine::console
