/*
 * Runs a program as a child process, with pipes to its stdin and from its merged stdout and
 * stderr. Start comes first; Read then moves what the program has written into one growing buffer.
 * Count and Port only search that buffer, so they know nothing that Read has not fetched yet.
 * Running also reaps an ended child and keeps its exit code, which WaitExit returns.
 */
#include "tests/game/lobby/master_server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

extern char** environ;

namespace game::test {

// The child is killed and reaped before its folder goes, so it can't write there during the
// removal. The error code keeps remove_all from throwing in a destructor.
MasterServerProcess::~MasterServerProcess() {
  if (pid_ > 0 && Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
  std::error_code ec;
  if (!ownDataDir_.empty()) std::filesystem::remove_all(ownDataDir_, ec);
}

bool MasterServerProcess::Start(const std::vector<std::string>& given) {
  std::vector<std::string> args = given;
  auto named = std::find(args.begin(), args.end(), "--data-dir");
  // A "--data-dir" at the very end has no value: neither branch is taken, and the arguments go to
  // the program as given.
  if (named != args.end() && named + 1 != args.end()) {
    dataDir_ = *(named + 1);
  } else if (named == args.end() && !args.empty()) {
    if (ownDataDir_.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "master-server-data-XXXXXX").string();
      if (!mkdtemp(pattern.data())) return false;
      ownDataDir_ = pattern;
    }
    dataDir_ = ownDataDir_;
    // Right after the program, so an argument left without its value in a test stays so.
    args.insert(args.begin() + 1, {"--data-dir", dataDir_.string()});
  }
  int inPipe[2], outPipe[2];
  if (pipe(inPipe) != 0) return false;
  if (pipe(outPipe) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, inPipe[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&fa, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&fa, outPipe[1], STDERR_FILENO);
  // The child must not keep the parent's ends: with its own copy of the write end it would never
  // see its stdin end.
  posix_spawn_file_actions_addclose(&fa, inPipe[1]);
  posix_spawn_file_actions_addclose(&fa, outPipe[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(inPipe[0]);
  close(outPipe[1]);
  in_ = inPipe[1];
  out_ = outPipe[0];
  fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
  if (rc != 0) pid_ = -1;
  return rc == 0;
}

void MasterServerProcess::Read() {
  char buf[4096];
  for (;;) {
    ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return;
    output_.append(buf, static_cast<size_t>(n));
  }
}

int MasterServerProcess::Count(const std::string& fragment) const {
  int n = 0;
  for (size_t pos = output_.find(fragment); pos != std::string::npos; pos = output_.find(fragment, pos + 1)) ++n;
  return n;
}

int MasterServerProcess::Port() const {
  static const std::string kStatus = "Online\nPort: ";  // the status line, not a host's port
  // The last status counts, since a reset prints another one. "Online\nPort: 7450" gives 7450.
  size_t pos = output_.rfind(kStatus);
  if (pos == std::string::npos) return 0;
  return std::atoi(output_.c_str() + pos + kStatus.size());
}

bool MasterServerProcess::WriteLine(const std::string& line) {
  std::string text = line + "\n";
  return write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool MasterServerProcess::Signal(int sig) { return pid_ > 0 && kill(pid_, sig) == 0; }

bool MasterServerProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  if (r == pid_) exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Once reaped, the number may be given to another process, so it is forgotten and Signal refuses
  // from then on.
  pid_ = -1;
  return false;
}

int MasterServerProcess::WaitExit(int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Running() && std::chrono::steady_clock::now() < end) {
    // Keeps the pipe drained: a program that fills it would block on writing and never exit.
    Read();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Read();
  return Running() ? -1 : exitCode_;
}

}  // namespace game::test
