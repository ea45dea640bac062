#pragma once
// A scripted stand-in for the maker's web service on 127.0.0.1 (plain HTTP, its own thread): it
// answers each command with the reply the test set (or the contract's normal one), can hold a
// reply back for a while, and records every request it saw, so tests can feed the game's clients
// replies of every shape and count what the clients sent.
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace game::test {

class WebTestService {
 public:
  struct Seen {
    std::string path;
    std::map<std::string, std::string> fields;
  };
  struct Answer {
    int status = 200;
    std::string body;
    int delayMs = 0;
  };

  WebTestService() {
    answers_ = {{"\xD1\x81heckInternetConnect", {200, "online"}},
                {"getServersOnline", {200, ""}},
                {"setPlayersOnline", {200, "ok"}},
                {"getUserCount", {200, "0"}},
                {"getUserToDay", {200, "0"}},
                {"regInstal", {200, "instReg"}},
                {"dailyActivity", {200, "activityReg"}},
                {"internetConnect", {200, "online"}},
                {"checkNewAds", {200, "0"}},
                {"checkLinkGame", {200, ""}},
                {"clickAds", {200, "ok"}}};
    server_.Post(R"(/.*)", [this](const httplib::Request& q, httplib::Response& r) {
      Seen s{q.path, {}};
      for (auto& [k, v] : q.params) s.fields[k] = v;
      Answer a;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(s);
        auto it = answers_.find(s.fields["command"]);
        a = it == answers_.end() ? Answer{400, ""} : it->second;
      }
      if (a.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
      r.status = a.status;
      r.set_content(a.body, "text/plain");
    });
    server_.Get(R"(/myAds/AdsBaner_(\d+)\.png)", [this](const httplib::Request& q, httplib::Response& r) {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back({q.path, {}});
      r.set_content(picture_, "image/png");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~WebTestService() {
    server_.stop();
    thread_.join();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void SetAnswer(const std::string& command, Answer a) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[command] = std::move(a);
  }
  void Set(const std::string& command, std::string body, int status = 200, int delayMs = 0) {
    SetAnswer(command, {status, std::move(body), delayMs});
  }
  void SetPicture(std::string bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    picture_ = std::move(bytes);
  }
  std::vector<Seen> seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  // Requests with this command (or, for a path starting with "/", to this path).
  int Count(const std::string& what) {
    int n = 0;
    for (const Seen& s : seen()) {
      auto it = s.fields.find("command");
      n += what.front() == '/' ? s.path == what : (it != s.fields.end() && it->second == what);
    }
    return n;
  }
  std::map<std::string, std::string> Last(const std::string& command) {
    std::map<std::string, std::string> out;
    for (const Seen& s : seen()) {
      auto it = s.fields.find("command");
      if (it != s.fields.end() && it->second == command) out = s.fields;
    }
    return out;
  }
  void Forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.clear();
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<Seen> seen_;
  std::string picture_;
};

}  // namespace game::test
