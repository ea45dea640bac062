/*
 * Appends one text line per command to a file descriptor that the object owns and closes. Record
 * builds the line with Format, which passes the command and the result through Quoted, and hands
 * it to the system in a single write. Until Open succeeds, Record does nothing, so callers need
 * not check first.
 */
#include "engine/console/audit_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/console/command_table.h"
#include "engine/core/log.h"

namespace engine::console {
namespace {

// The limit counts input bytes, not output: a control byte grows to four characters, so a newline
// becomes \x0a. Cut text gets its dots inside the quotes; with limit 3, abcd gives "abc...".
std::string Quoted(std::string_view s, size_t limit) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size() && i < limit; ++i) {
    auto u = static_cast<unsigned char>(s[i]);
    if (s[i] == '"' || s[i] == '\\') {
      out += '\\';
      out += s[i];
    } else if (u < 0x20 || u == 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    } else {
      out += s[i];
    }
  }
  if (s.size() > limit) out += "...";
  return out + "\"";
}

}  // namespace

AuditLog::~AuditLog() {
  if (fd_ >= 0) close(fd_);
}

bool AuditLog::Open(const std::filesystem::path& file, std::string& error) {
  // O_NOFOLLOW makes the open fail when the file name itself is a symbolic link. The mode 0600
  // applies only when the file is created here.
  int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot open the audit log \"" + file.string() + "\": " + std::strerror(errno);
    return false;
  }
  // The old descriptor is closed only once the new one is open, so a failed Open keeps the current
  // log in use.
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  return true;
}

std::string AuditLog::Format(std::time_t when, std::string_view origin, bool ok, std::string_view command,
                             std::string_view result) {
  std::tm t{};
  gmtime_r(&when, &t);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &t);
  std::string_view first = result.substr(0, result.find('\n'));
  return std::string(stamp) + " " + std::string(origin) + (ok ? " ok " : " error ") +
         Quoted(command, kMaxCommandBytes) + " -> " + Quoted(first, kMaxResultBytes);
}

void AuditLog::Record(std::time_t when, std::string_view origin, bool ok, std::string_view command,
                      std::string_view result) {
  if (fd_ < 0) return;
  std::string line = Format(when, origin, ok, command, result) + "\n";
  // O_APPEND and one write per line: lines of two processes never interleave.
  if (write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    log::Warning(std::string("audit log: cannot write: ") + std::strerror(errno));
  }
}

}  // namespace engine::console
