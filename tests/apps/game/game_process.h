#pragma once
// The game program run as a real process from a test: a private temporary folder, the exit code
// and everything the program wrote.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace gametest {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  int runs = 0;  // names each run's log file
  TempDir() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("game-cli-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

struct Outcome {
  int code = -1;       // the exit code, 128 + signal when killed
  std::string output;  // stdout and stderr together
};

inline std::string ReadText(const fs::path& p) {
  std::stringstream text;
  text << std::ifstream(p).rdbuf();
  return text.str();
}

// Runs `command` through the shell in `cwd` (a "game" word is not replaced: pass GAME_BIN).
inline Outcome RunShell(const std::string& command, const fs::path& cwd, const fs::path& log) {
  std::string cmd = "cd '" + cwd.string() + "' && " + command + " >'" + log.string() + "' 2>&1";
  int st = std::system(cmd.c_str());
  Outcome o;
  o.code = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  o.output = ReadText(log);
  return o;
}

// The game with `args`, run in `dir`.
inline Outcome RunGame(const std::string& args, TempDir& dir) {
  return RunShell(std::string(GAME_BIN) + " " + args, dir.path, dir.path / ("run-" + std::to_string(++dir.runs) + ".log"));
}

}  // namespace gametest
