#pragma once
// ControlSocket: the console's local door, a Unix domain stream socket in the data directory
// (nothing listens on the network for it). The file is made with mode 0600, so only the server's
// own user (and root) can open it; a peer whose uid (SO_PEERCRED) is neither is turned away too.
// One command per line; each command gets one reply (see AdminConsole).
//
// Contract:
// - Open() replaces a stale socket file left by a crashed run (nobody accepts on it), but refuses
//   a path that another live process serves or that is not a socket at all (it is left alone).
// - Poll() never blocks: it accepts, reads and hands out the complete lines. A client may hold at
//   most kMaxCommandBytes of an unfinished line and kMaxPendingReplyBytes of unsent replies;
//   beyond either it is dropped. At most kMaxClients are served at once.
// - The destructor closes every client and removes the socket file, if it is still ours.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine::console {

struct ControlRequest {
  int client = -1;    // an id for Reply
  uid_t uid = 0;      // the peer's user
  std::string line;   // empty with `refused`: a connection turned away
  bool refused = false;
};

class ControlSocket {
 public:
  ControlSocket() = default;
  ~ControlSocket();
  ControlSocket(const ControlSocket&) = delete;
  ControlSocket& operator=(const ControlSocket&) = delete;

  bool Open(const std::filesystem::path& path, std::string& error);
  bool IsOpen() const { return listen_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  std::vector<ControlRequest> Poll();
  void Reply(int client, std::string_view text);

  static constexpr size_t kMaxClients = 8;
  static constexpr size_t kMaxPendingReplyBytes = 256 * 1024;

 private:
  struct Client {
    int fd = -1;
    int id = 0;
    uid_t uid = 0;
    std::string in, out;
    bool ended = false;  // no more lines from it: closed once its replies are out
    bool dead = false;
  };
  void Accept(std::vector<ControlRequest>& out);
  void ReadFrom(Client& c, std::vector<ControlRequest>& out);
  void FlushTo(Client& c);
  int listen_ = -1;
  int nextId_ = 1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  std::filesystem::path path_;
  std::vector<Client> clients_;
};

}  // namespace engine::console
