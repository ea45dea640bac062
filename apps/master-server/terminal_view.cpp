/*
 * Shows the master server's state either as a screen redrawn in place or as plain lines for a
 * pipe. Draw compares the server's texts with the copies from the last drawing, picks DrawScreen
 * or DrawLines, and refreshes the copies afterwards. Log lines arrive separately through
 * AddLogLine, which cleans and stores them and marks the view as changed, so they appear at a
 * later Draw.
 */
#include "apps/master-server/terminal_view.h"

#include <cstdio>

#include "game/lobby/network_master_server.h"

namespace app {
namespace {

// Default needs no code because DrawScreen resets the colour after the status line.
const char* ColourCode(game::TextColour c) {
  switch (c) {
    case game::TextColour::Green: return "\x1b[32m";
    case game::TextColour::Red: return "\x1b[31m";
    case game::TextColour::Default: return "";
  }
  return "";
}

}  // namespace

// Works byte by byte and leaves other UTF-8 text intact. An escape sequence such as ESC [2J comes
// out as the harmless text "?[2J"; tabs become '?' too.
std::string SanitizeForTerminal(std::string_view text, bool keepNewlines) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' && keepNewlines) {
      out += '\n';
    } else if (c < 0x20 || c == 0x7F) {
      out += '?';
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out += '?';  // C1 controls U+0080..U+009F (CSI among them)
      // Skips the second byte, so the two-byte control turns into a single '?'.
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A negative line count is treated as 0, which turns the log off.
TerminalView::TerminalView(bool interactive, int logLines)
    : interactive_(interactive), logLines_(logLines > 0 ? static_cast<size_t>(logLines) : 0) {
  if (interactive_) std::fputs("\x1b[?25l", stdout);  // hide the cursor while we own the screen
}

// Gives the terminal back with normal colours and a visible cursor.
TerminalView::~TerminalView() {
  if (interactive_) {
    std::fputs("\x1b[0m\x1b[?25h\n", stdout);
    std::fflush(stdout);
  }
}

// Newlines are replaced as well, so one entry takes one screen line. With no lines to show it
// returns before setting the flag, and logging causes no redraws.
void TerminalView::AddLogLine(std::string_view line) {
  if (logLines_ == 0) return;
  log_.emplace_back(SanitizeForTerminal(line, false));
  while (log_.size() > logLines_) log_.pop_front();
  logChanged_ = true;
}

void TerminalView::Draw(const game::NetworkMasterServer& server, bool force) {
  bool changed = logChanged_ || !drawnOnce_ || server.StatusMasterServer.text != lastStatus_ ||
                 server.TextTypeServerNameRoom.text != lastHosts_ ||
                 server.ButtonResetServer.active != lastButton_;
  if (!changed && !force) return;
  if (interactive_) {
    auto now = std::chrono::steady_clock::now();
    // Returns before the copies are refreshed, so a change 40 ms after a drawing stays pending and
    // is drawn by the first call at 100 ms or later.
    if (!force && drawnOnce_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    DrawScreen(server);
  } else {
    DrawLines(server);
  }
  // Must follow the drawing: DrawLines still needs the old copies to see what changed.
  lastStatus_ = server.StatusMasterServer.text;
  lastHosts_ = server.TextTypeServerNameRoom.text;
  lastButton_ = server.ButtonResetServer.active;
  logChanged_ = false;
  drawnOnce_ = true;
}

void TerminalView::DrawScreen(const game::NetworkMasterServer& server) {
  // Home and clear go out in the same write as the new content, so the screen is not left blank
  // between two writes.
  std::string s = "\x1b[H\x1b[2J";
  s += "Master server\n\n";
  s += ColourCode(server.StatusMasterServer.colour);
  s += server.StatusMasterServer.text;
  s += "\x1b[0m\n";
  if (server.ButtonResetServer.active) s += "[reset]  type \"reset\" and Enter to restart the listener\n";
  s += "\nHosts (" + std::to_string(server.HostList().size()) + "):\n";
  s += SanitizeForTerminal(server.TextTypeServerNameRoom.text, true);
  s += "\nEvent log:\n";
  for (const std::string& line : log_) {
    s += line;
    s += '\n';
  }
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fflush(stdout);
}

void TerminalView::DrawLines(const game::NetworkMasterServer& server) {
  std::string s;
  if (!drawnOnce_ || server.StatusMasterServer.text != lastStatus_) {
    s += server.StatusMasterServer.text + "\n";
  }
  // The first call prints the status alone; the host list of that moment is only remembered.
  if (drawnOnce_ && server.TextTypeServerNameRoom.text != lastHosts_) {
    s += "Hosts (" + std::to_string(server.HostList().size()) + "):\n";
    s += SanitizeForTerminal(server.TextTypeServerNameRoom.text, true);
  }
  // A change of the log or the reset button alone gives no output here.
  if (s.empty()) return;
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fflush(stdout);
}

}  // namespace app
