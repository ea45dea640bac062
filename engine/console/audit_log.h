#pragma once
// AuditLog: one line per console command, appended to a file the server's user alone may read
// (0600): the UTC time, the origin, whether it worked, the command and the first line of its
// result, each quoted with control bytes, quotes and backslashes escaped so that no input can
// forge a line. The commands carry no secrets; results are cut to kMaxResultBytes.
//
//   2027-01-04T05:50:00Z socket(uid=1000) ok "kick Red" -> "kicked Red (connection 2)"
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::console {

class AuditLog {
 public:
  AuditLog() = default;
  ~AuditLog();
  AuditLog(const AuditLog&) = delete;
  AuditLog& operator=(const AuditLog&) = delete;

  bool Open(const std::filesystem::path& file, std::string& error);
  bool IsOpen() const { return fd_ >= 0; }
  void Record(std::time_t when, std::string_view origin, bool ok, std::string_view command, std::string_view result);
  // The line Record writes, without its newline.
  static std::string Format(std::time_t when, std::string_view origin, bool ok, std::string_view command,
                            std::string_view result);

  static constexpr size_t kMaxResultBytes = 200;

 private:
  int fd_ = -1;
};

}  // namespace engine::console
