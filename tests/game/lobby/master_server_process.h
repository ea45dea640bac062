#pragma once
// MasterServerProcess: runs the real master-server program for a test, with its stdin writable
// and its stdout and stderr read back (merged) without blocking. Arguments without --data-dir get
// "--data-dir DIR" first, DIR a fresh temporary folder removed with the object, so no test writes
// to the user's home or shares a console socket with another test running at the same time.
#include <sys/types.h>

#include <filesystem>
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
  // The folder given with --data-dir, this object's own when the arguments named none.
  const std::filesystem::path& DataDir() const { return dataDir_; }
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
  std::filesystem::path dataDir_;
  std::filesystem::path ownDataDir_;  // made by Start, removed by the destructor
};

}  // namespace game::test
