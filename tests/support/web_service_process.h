/*
 * Runs the service as a child process and lets a test talk to it over real sockets. The
 * constructor writes the settings file, spawns the program and blocks until both ports accept a
 * connection, the child exits or 20 seconds pass, so callers check the ready flag before using the
 * URLs. The child's pid is the shared state: the constructor sets it, and reaping in the
 * constructor or in Stop resets it to -1.
 */
#pragma once
// WebServiceProcess: the web-service program on free ports of 127.0.0.1 with a data folder of its
// own, for tests and load tools. Started in the constructor (extra settings go into its settings
// file), ready once both ports answer; SIGTERM and a wait in the destructor.
//
//   testsupport::WebServiceProcess svc(WEB_SERVICE_BIN, dir, R"("servers": [...])");
//   ASSERT_TRUE(svc.ready());
//   svc.https()  -> "https://127.0.0.1:PORT"; svc.caFile() -> the certificate it made
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "tests/support/free_tcp_port.h"

extern char** environ;

namespace testsupport {

class WebServiceProcess {
 public:
  WebServiceProcess(const std::string& binary, const std::filesystem::path& dir, const std::string& extraSettings = "",
                    const std::string& extraArgs = "")
      : dir_(dir) {
    // Also creates dir_ itself, which must exist before the settings file and the log are opened
    // in it.
    std::filesystem::create_directories(dir_ / "data" / "myAds");
    httpsPort_ = FreeTcpPort();
    httpPort_ = FreeTcpPort();
    // extraSettings holds bare JSON members without outer braces: "servers": [] yields
    // {"logRequests": true, "servers": []}. The temporary stream closes at the end of this
    // statement, so the file is complete before the child starts.
    std::ofstream(dir_ / "web-service.json") << "{\"logRequests\": true" << (extraSettings.empty() ? "" : ", ")
                                             << extraSettings << "}";
    std::ostringstream cmd;
    // exec replaces the shell with the service, so pid_ names the service itself and signals and
    // exit codes are its own.
    cmd << "exec " << binary << " --data-dir " << (dir_ / "data").string() << " --https-port " << httpsPort_
        << " --http-port " << httpPort_ << " --config " << (dir_ / "web-service.json").string() << " " << extraArgs
        << " >" << (dir_ / "web-service.log").string() << " 2>&1";
    std::string c = cmd.str();
    const char* argv[] = {"/bin/sh", "-c", c.c_str(), nullptr};
    if (::posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pid_ > 0 && std::chrono::steady_clock::now() < until) {
      if (Answers(httpsPort_) && Answers(httpPort_)) {
        ready_ = true;
        break;
      }
      int st = 0;
      // WNOHANG returns 0 while the child runs. A child that dies early ends the wait at once
      // instead of using up the 20 seconds.
      if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        exitCode_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~WebServiceProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int st = 0;
      ::waitpid(pid_, &st, 0);
    }
  }
  WebServiceProcess(const WebServiceProcess&) = delete;
  WebServiceProcess& operator=(const WebServiceProcess&) = delete;

  bool ready() const { return ready_; }
  std::string https() const { return "https://127.0.0.1:" + std::to_string(httpsPort_); }
  std::string http() const { return "http://127.0.0.1:" + std::to_string(httpPort_); }
  int httpsPort() const { return httpsPort_; }
  int httpPort() const { return httpPort_; }
  std::filesystem::path caFile() const { return dir_ / "data" / "self-signed-cert.pem"; }
  std::filesystem::path database() const { return dir_ / "data" / "web-service.sqlite"; }
  std::filesystem::path bannerFolder() const { return dir_ / "data" / "myAds"; }
  // Holds both stdout and stderr, read afresh on each call; empty if the file can't be opened.
  std::string Log() const {
    std::ifstream in(dir_ / "web-service.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // SIGTERM, then the exit code (-1 when it did not end within the time).
  int Stop(double seconds = 20) {
    // Already reaped or never started: a repeated call returns the stored code.
    if (pid_ <= 0) return exitCode_;
    ::kill(pid_, SIGTERM);
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      int st = 0;
      if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = -1;
        // Death by signal 9 gives 128 + 9 = 137.
        exitCode_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return exitCode_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // pid_ stays set, so a later Stop or the destructor can still reap the child.
    return -1;
  }

 private:
  // Proves only that something accepts TCP connections there; no TLS or HTTP is exchanged.
  static bool Answers(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
  }
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int httpsPort_ = 0, httpPort_ = 0;
  int exitCode_ = -1;
  bool ready_ = false;
};

}  // namespace testsupport
