#pragma once
// MasterServerProcess: runs the real master-server program for a test, with its stdin writable
// and its stdout and stderr read back (merged) without blocking.
#include <sys/types.h>

#include <string>
#include <vector>

namespace game::test {

class MasterServerProcess {
 public:
  MasterServerProcess() = default;
  ~MasterServerProcess();
  MasterServerProcess(const MasterServerProcess&) = delete;
  MasterServerProcess& operator=(const MasterServerProcess&) = delete;

  bool Start(const std::vector<std::string>& args);
  // Reads whatever the program has written so far into Output().
  void Read();
  const std::string& Output() const { return output_; }
  int Count(const std::string& fragment) const;
  // The port of the last "Online\nPort: N" status the program printed; 0 before it listens.
  int Port() const;

  bool WriteLine(const std::string& line);
  bool Signal(int sig);
  bool Running();
  // Waits (bounded) for the program to end; its exit code, or -1 (still running or killed).
  int WaitExit(int timeoutMs);

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int exitCode_ = -1;
  std::string output_;
};

}  // namespace game::test
