/*
 * Carries console lines and replies over a Unix domain socket. Each Poll takes new connections,
 * sends pending replies and returns the complete lines as requests; the caller answers through
 * Reply with the request's client id. Reply sends what the socket takes at once and leaves the
 * rest in the client's out buffer for later Polls. Two flags steer a client between these steps:
 * ended stops reading but still lets replies out, dead gives the client up.
 */
#include "engine/console/control_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/console/command_table.h"

namespace engine::console {
namespace {

bool FillAddress(const std::filesystem::path& path, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  const std::string& s = path.native();
  // The size must stay below that of sun_path, so that at least one zero byte from the memset
  // remains as terminator.
  if (s.empty() || s.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, s.data(), s.size());
  return true;
}

// Someone accepts on the socket file at `a`: another run of a server is alive there.
bool SomeoneListens(const sockaddr_un& a) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool live = connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return live;
}

}  // namespace

ControlSocket::~ControlSocket() {
  for (Client& c : clients_) close(c.fd);
  if (listen_ < 0) return;
  close(listen_);
  struct stat st {};
  // Remove the file only while it is still the one this run made.
  if (lstat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) unlink(path_.c_str());
}

bool ControlSocket::Open(const std::filesystem::path& path, std::string& error) {
  sockaddr_un a{};
  if (!FillAddress(path, a)) {
    error = "the control socket path \"" + path.string() + "\" is too long for a Unix socket (at most " +
            std::to_string(sizeof a.sun_path - 1) + " bytes)";
    return false;
  }
  struct stat st {};
  // lstat looks at the path itself, so a symbolic link, even one to a socket, counts as not a
  // socket and is left alone.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error = "\"" + path.string() + "\" exists and is not a socket; it is left alone";
      return false;
    }
    if (SomeoneListens(a)) {
      error = "another running server holds the control socket \"" + path.string() + "\"";
      return false;
    }
    unlink(path.c_str());  // a crashed run's leftover
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("cannot make the control socket: ") + std::strerror(errno);
    return false;
  }
  // The file is born 0600: no moment in which another user could open it.
  mode_t old = umask(0177);
  // bind creates the file with mode 0777 & ~0177 = 0600. The umask belongs to the whole process,
  // so it is put back at once.
  int bound = bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  umask(old);
  if (bound != 0 || chmod(path.c_str(), 0600) != 0 || listen(fd, 8) != 0 || lstat(path.c_str(), &st) != 0) {
    error = "cannot listen on the control socket \"" + path.string() + "\": " + std::strerror(errno);
    close(fd);
    return false;
  }
  // Set only after every step succeeded: after a failed Open, IsOpen stays false and the
  // destructor removes no file.
  listen_ = fd;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  path_ = path;
  return true;
}

std::vector<ControlRequest> ControlSocket::Poll() {
  std::vector<ControlRequest> out;
  if (listen_ < 0) return out;
  Accept(out);
  for (Client& c : clients_) {
    // Flushing comes before the check below, so a client whose last reply goes out now is finished
    // in this same call. One that ends during ReadFrom is not judged until the next Poll, which
    // gives the caller time to Reply to its last lines.
    FlushTo(c);
    // A peer that shut its writing side is served its replies, then closed.
    if (c.ended && c.out.empty()) c.dead = true;
    if (!c.dead && !c.ended) ReadFrom(c, out);
  }
  auto gone = std::remove_if(clients_.begin(), clients_.end(), [](const Client& c) { return c.dead; });
  for (auto it = gone; it != clients_.end(); ++it) close(it->fd);
  clients_.erase(gone, clients_.end());
  return out;
}

void ControlSocket::Accept(std::vector<ControlRequest>& out) {
  while (true) {
    int fd = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred cred{};
    socklen_t len = sizeof cred;
    const bool known = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
    const bool allowed = known && (cred.uid == geteuid() || cred.uid == 0);
    if (!allowed || clients_.size() >= kMaxClients) {
      const char* why = allowed ? "error: too many console connections\n\n" : "error: not allowed\n\n";
      [[maybe_unused]] ssize_t n = send(fd, why, std::strlen(why), MSG_NOSIGNAL | MSG_DONTWAIT);
      close(fd);
      // Only a peer turned away for its user is reported. Its client id of -1 matches no real
      // client, since ids start at 1.
      if (!allowed) out.push_back({-1, known ? cred.uid : static_cast<uid_t>(-1), {}, true});
      continue;
    }
    Client c;
    c.fd = fd;
    // Ids count up and, unlike descriptors, are not reused when a client goes, so a late Reply
    // cannot reach a newcomer.
    c.id = nextId_++;
    c.uid = cred.uid;
    clients_.push_back(std::move(c));
  }
}

void ControlSocket::ReadFrom(Client& c, std::vector<ControlRequest>& out) {
  char buf[1024];
  while (true) {
    ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0) {
      c.dead = true;
      break;
    }
    if (n == 0) {
      // Text still waiting for its newline is not queued, so a command cut off by the disconnect
      // does not run.
      c.ended = true;
      break;
    }
    c.in.append(buf, static_cast<size_t>(n));
    size_t pos;
    while ((pos = c.in.find('\n')) != std::string::npos) {
      std::string line = c.in.substr(0, pos);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      c.in.erase(0, pos + 1);
      out.push_back({c.id, c.uid, std::move(line), false});
    }
    // Only the unfinished line is left in c.in here. With the limit at 512, a 513th byte without a
    // newline queues 513 bytes, just enough for ParseCommandLine to refuse them.
    if (c.in.size() > kMaxCommandBytes) {
      // Queue the cut line so that the console answers (and logs) it as too long, then drop the peer.
      out.push_back({c.id, c.uid, c.in.substr(0, kMaxCommandBytes + 1), false});
      c.in.clear();
      c.ended = true;
      break;
    }
  }
}

void ControlSocket::Reply(int client, std::string_view text) {
  for (Client& c : clients_) {
    if (c.id != client) continue;
    // The limit is checked against the whole reply before appending: with 262000 bytes waiting,
    // 200 more would pass 262144, so the client is given up and gets no part of it.
    if (c.out.size() + text.size() > kMaxPendingReplyBytes) {
      c.dead = true;
      return;
    }
    c.out.append(text);
    FlushTo(c);
    return;
  }
}

void ControlSocket::FlushTo(Client& c) {
  while (!c.out.empty()) {
    // MSG_NOSIGNAL turns a vanished peer into an error return; without it SIGPIPE could end the
    // server.
    ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      c.dead = true;
      return;
    }
    c.out.erase(0, static_cast<size_t>(n));
  }
}

}  // namespace engine::console
