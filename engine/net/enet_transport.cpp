#include "engine/net/enet_transport.h"

#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/message.h"
#include "engine/net/net_message.h"
#include "engine/net/socket_options.h"

namespace engine::net {

MsClock SteadyMsClock() {
  return [] {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
  };
}

namespace detail {
namespace {

// ENet keeps global state (the socket layer on some platforms); it is set up once per process.
void EnsureEnet() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (enet_initialize() != 0) {
      log::Error("ENet could not be initialised");
      return;
    }
    std::atexit(enet_deinitialize);
  });
}

enet_uint32 PacketFlags(QosType q) {
  switch (q) {
    case QosType::ReliableSequenced: return ENET_PACKET_FLAG_RELIABLE;
    case QosType::Reliable: return ENET_PACKET_FLAG_RELIABLE;
    case QosType::Unreliable: return ENET_PACKET_FLAG_UNSEQUENCED;
    case QosType::UnreliableSequenced: return 0;
  }
  return ENET_PACKET_FLAG_RELIABLE;
}

uint32_t ClampMtu(uint32_t packetSize) {
  return std::clamp<uint32_t>(packetSize, ENET_PROTOCOL_MINIMUM_MTU, ENET_PROTOCOL_MAXIMUM_MTU);
}

// Room ENet needs in a datagram besides our bytes before it starts fragmenting.
constexpr size_t kEnetOverhead = sizeof(ENetProtocolHeader) + sizeof(ENetProtocolSendFragment) + 4;

// A send buffer that ENet borrows (ENET_PACKET_FLAG_NO_ALLOCATE) until the packet is done with:
// sent, for an unreliable packet, or acknowledged, for a reliable one. Then it goes back to its
// transport's pool, so a steady stream of sends allocates no packet data.
struct PooledBuffer {
  std::vector<std::unique_ptr<PooledBuffer>>* home = nullptr;  // the pool it returns to
  std::vector<uint8_t> bytes;
};

// Acknowledgements ENet queued while receiving, held back until our own packets for the peer are
// queued, so that both leave in one datagram. connectId tells a reused slot from the peer they
// were meant for.
struct HeldAcks {
  ENetList list;
  enet_uint32 connectId = 0;
  uint32_t flushesWaited = 0;  // Flush calls they have already been kept through
};

void FreeAcks(ENetList& list) {
  while (!enet_list_empty(&list)) enet_free(enet_list_remove(enet_list_begin(&list)));
}

// Moves every node of `from` to the end (back) or the front of `to`.
void MoveAll(ENetList& from, ENetList& to, bool toFront) {
  if (enet_list_empty(&from)) return;
  ENetListIterator first = enet_list_begin(&from);
  ENetListIterator last = enet_list_previous(enet_list_end(&from));
  enet_list_move(toFront ? enet_list_begin(&to) : enet_list_end(&to), first, last);
}

struct Delayed {
  double due;
  uint64_t seq;
  uint32_t peer;
  enet_uint32 connectId;
  int channel;
  std::vector<uint8_t> bytes;
};

}  // namespace

struct EnetTransport::Impl {
  ENetHost* host = nullptr;
  ConnectionConfig config;
  std::vector<enet_uint32> flags;           // per channel
  std::vector<std::vector<uint8_t>> batch;  // [peer * channels + channel]
  std::vector<uint32_t> dirty;              // batch indices holding bytes
  size_t budget = 1200;
  bool inService = false;
  bool closeRequested = false;
  uint64_t bytesSent = 0;
  uint64_t datagramsSent = 0;
  uint64_t bytesReceived = 0;
  uint64_t datagramsReceived = 0;
  uint64_t packetsSent = 0;
  std::vector<std::unique_ptr<PooledBuffer>> pool;  // free buffers
  std::unique_ptr<HeldAcks[]> held;                 // per peer slot
  uint32_t sendPeriod = 1;  // config.peerSendPeriod, at least 1
  uint32_t sendRound = 0;   // which share of the peers the next Flush() sends to
  // The datagram ENet handled last (its sender's slot, -1 for none or a connect) and how many it
  // has read in this call: see Intercept.
  int lastDatagramPeer = -1;
  uint32_t datagramsRead = 0;
  bool holdingAcks = false;  // inside Poll
  // A client marks the end of what waits on its socket before each read (WakeMark); where the
  // mark goes: the socket's own address, once it has one.
  bool markReads = false;
  bool selfKnown = false;
  sockaddr_in self{};

  LinkConditions cond;
  MsClock clock;
  std::mt19937 rng{1};
  uint64_t delayedSeq = 0;
  std::vector<Delayed> delayed;

  size_t Channels() const { return flags.size(); }

  void Setup(const ConnectionConfig& c) {
    config = c;
    flags.clear();
    for (QosType q : c.channels) flags.push_back(PacketFlags(q));
    if (flags.empty()) flags.push_back(ENET_PACKET_FLAG_RELIABLE);
    host->mtu = ClampMtu(c.packetSize);
    host->maximumPacketSize = std::max<size_t>(c.maxPacketBytes, host->mtu);
    host->maximumWaitingData = std::max<size_t>(c.maxWaitingBytes, host->maximumPacketSize);
    budget = host->mtu - kEnetOverhead;
    batch.assign(host->peerCount * Channels(), {});
    dirty.clear();
    held = std::make_unique<HeldAcks[]>(host->peerCount);
    for (size_t i = 0; i < host->peerCount; ++i) enet_list_clear(&held[i].list);
    sendPeriod = std::max<uint32_t>(1, c.peerSendPeriod);
    sendRound = 0;
    lastDatagramPeer = -1;
    markReads = false;
    selfKnown = false;
    // ENet's host has no field of ours; the peer slots' application data, which ENet sets once at
    // creation and never touches again, leads the intercept back here.
    for (size_t i = 0; i < host->peerCount; ++i) host->peers[i].data = this;
    host->intercept = &Impl::Intercept;
  }

  // ENet reads every waiting datagram in one go and then, still inside enet_host_service, sends
  // the acknowledgements they asked for: one datagram per peer that sent something reliable,
  // besides the one our Flush sends. It calls this before it handles each datagram it read, so
  // the acknowledgements the previous one queued are held back here for Flush (only those of the
  // very last datagram of a read leave early). Returning 0 lets ENet handle the datagram.
  static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
    Impl* m = host->peerCount > 0 ? static_cast<Impl*>(host->peers[0].data) : nullptr;
    if (!m || m->host != host || !m->holdingAcks) return 0;
    ++m->datagramsRead;
    if (m->lastDatagramPeer >= 0) m->HoldAcks(static_cast<uint32_t>(m->lastDatagramPeer));
    m->lastDatagramPeer = -1;
    // Shorter than any ENet header (ENet would drop it unread): a client's end-of-read mark. It
    // has done its work, holding the acknowledgements of the datagram before it.
    if (host->receivedDataLength < sizeof(enet_uint16)) return 1;
    enet_uint16 word = 0;
    std::memcpy(&word, host->receivedData, sizeof word);
    const unsigned id = ENET_NET_TO_HOST_16(word) &
                        ~static_cast<unsigned>(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (id < host->peerCount) m->lastDatagramPeer = static_cast<int>(id);  // the connect id 0xFFF is not
    return 0;
  }

  // A client reads about one datagram per frame, always the last of its read, whose
  // acknowledgements ENet sends at once from inside enet_host_service: a datagram of their own
  // beside the one the frame's Flush sends. When something waits on the socket, a one-byte
  // datagram from the socket to itself goes in behind it, so that ENet reads one more (the mark,
  // which Intercept drops) and the acknowledgements of the last real one wait for Flush too.
  void WakeMark() {
    const int fd = static_cast<int>(host->socket);
    if (!SocketReadable(fd)) return;
    if (!selfKnown) {
      sockaddr_in a{};
      socklen_t len = sizeof a;
      // Before its first send the socket has no port yet.
      if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET || a.sin_port == 0) return;
      if (a.sin_addr.s_addr == htonl(INADDR_ANY)) a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      self = a;
      selfKnown = true;
    }
    const uint8_t mark = 0;
    [[maybe_unused]] ssize_t n = sendto(fd, &mark, 1, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&self), sizeof self);
  }

  // The peers the Flush of this round sends to: every one, or one slot in sendPeriod, in turn.
  bool DueThisRound(uint32_t peer) const { return sendPeriod <= 1 || peer % sendPeriod == sendRound; }

  ENetPeer* Peer(uint32_t i) const {
    if (!host || i >= host->peerCount) return nullptr;
    return &host->peers[i];
  }

  // A peer is lost when nothing at all has arrived from it for disconnectTimeoutMs (KeepAlive).
  // ENet's own timer, which gives up on a reliable message after a few retries with a doubling
  // back-off, would drop a peer that is still there on a lossy link, so it only catches what is
  // unacknowledged for minutes.
  static constexpr uint32_t kAckTimeoutLimit = 1024;
  static constexpr uint32_t kAckTimeoutMs = 300000;

  void ApplyPeerTimeouts(ENetPeer* p) {
    enet_peer_timeout(p, kAckTimeoutLimit, kAckTimeoutMs, kAckTimeoutMs);
    if (config.pingTimeoutMs > 0) enet_peer_ping_interval(p, config.pingTimeoutMs);
  }

  // An empty unreliable packet to every peer this end has sent nothing to for pingTimeoutMs: a
  // sign of life that, unlike ENet's ping, does not wait for an earlier reliable message to be
  // acknowledged, so on a lossy link the other end is never long without hearing from us.
  void Heartbeat() {
    if (!host || config.pingTimeoutMs == 0) return;
    int channel = -1;
    for (size_t c = 0; c < flags.size(); ++c) {
      if (!(flags[c] & ENET_PACKET_FLAG_RELIABLE)) {
        channel = static_cast<int>(c);
        break;
      }
    }
    if (channel < 0) return;
    for (size_t i = 0; i < host->peerCount; ++i) {
      ENetPeer* p = &host->peers[i];
      if (p->state != ENET_PEER_STATE_CONNECTED) continue;
      // ENet's own datagrams (acknowledgements, pings) reach the other end but not its events,
      // so only packets of ours count as having said something.
      const enet_uint32 quiet = host->serviceTime - (i < lastSent.size() ? lastSent[i] : 0);
      if (quiet >= 0x80000000u || quiet < config.pingTimeoutMs) continue;
      ENetPacket* packet = enet_packet_create(nullptr, 0, ENET_PACKET_FLAG_UNSEQUENCED);
      if (packet && enet_peer_send(p, static_cast<enet_uint8>(channel), packet) < 0) enet_packet_destroy(packet);
      SentTo(static_cast<uint32_t>(i));
    }
  }

  // When a packet of ours last went to each peer (ENet's clock).
  std::vector<enet_uint32> lastSent;
  void SentTo(uint32_t peer) {
    if (lastSent.size() < host->peerCount) lastSent.resize(host->peerCount, 0);
    if (peer < lastSent.size()) lastSent[peer] = host->serviceTime;
  }

  // When something last arrived from each peer (ENet's clock): a connect or any packet.
  std::vector<enet_uint32> lastHeard;
  void Heard(uint32_t peer) {
    if (lastHeard.size() < host->peerCount) lastHeard.resize(host->peerCount, 0);
    if (peer < lastHeard.size()) lastHeard[peer] = host->serviceTime;
  }

  // How long nothing at all has arrived from a peer: our packets or ENet's own (a ping, an
  // acknowledgement) both show that it is there. Wraps like ENet's clock.
  enet_uint32 SilentMs(size_t i) const {
    const ENetPeer* p = &host->peers[i];
    const enet_uint32 heard = host->serviceTime - (i < lastHeard.size() ? lastHeard[i] : 0);
    const enet_uint32 received = host->serviceTime - p->lastReceiveTime;
    return std::min(heard, received);
  }

  // A new connection counts as just spoken to and heard from both ways, so that an end that has
  // nothing of its own to say yet still sends its heartbeat after pingTimeoutMs.
  void Connected(uint32_t peer) {
    Heard(peer);
    SentTo(peer);
  }

  // ENet doubles a reliable command's retry time at every loss, without limit (0.5, 1, 2 ... 64 s):
  // on a lossy link one unlucky command then holds up everything behind it on its channel for
  // minutes while the connection itself lives on heartbeats. A command is tried again at least
  // every kMaxRetryMs (twice the round trip on a slower link). ENet's own time-out still counts
  // from the first unacknowledged try, so this shortens no connection's life.
  static constexpr enet_uint32 kMaxRetryMs = 1000;
  static void BoundRetries(ENetList& commands, enet_uint32 cap) {
    for (ENetListIterator it = enet_list_begin(&commands); it != enet_list_end(&commands); it = enet_list_next(it)) {
      auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
      if (command->roundTripTimeout > cap) command->roundTripTimeout = cap;
    }
  }
  void BoundRetries() {
    if (!host) return;
    for (size_t i = 0; i < host->peerCount; ++i) {
      ENetPeer* p = &host->peers[i];
      if (p->state != ENET_PEER_STATE_CONNECTED && p->state != ENET_PEER_STATE_CONNECTING) continue;
      const enet_uint32 cap = std::max(kMaxRetryMs, 2 * p->roundTripTime);
      BoundRetries(p->sentReliableCommands, cap);
      BoundRetries(p->outgoingCommands, cap);  // lost ones wait here to be sent again
    }
  }

  // After each service: bounded retries, a heartbeat where we have been quiet, and the end of
  // every peer that has been silent for disconnectTimeoutMs, told to the handlers as a timeout.
  void KeepAlive(const Handlers& h) {
    BoundRetries();
    Heartbeat();
    if (!host || config.disconnectTimeoutMs == 0) return;
    for (size_t i = 0; i < host->peerCount; ++i) {
      ENetPeer* p = &host->peers[i];
      if (p->state != ENET_PEER_STATE_CONNECTED) continue;
      if (i >= lastHeard.size()) continue;
      const enet_uint32 silent = SilentMs(i);
      if (silent >= 0x80000000u || silent < config.disconnectTimeoutMs) continue;
      for (size_t c = 0; c < Channels(); ++c) batch[i * Channels() + c].clear();
      enet_peer_disconnect_now(p, static_cast<uint32_t>(DisconnectReason::Timeout));
      if (h.disconnected) h.disconnected(static_cast<uint32_t>(i), static_cast<uint32_t>(DisconnectReason::Timeout));
    }
  }

  static void ReturnBuffer(ENetPacket* packet) {
    auto* b = static_cast<PooledBuffer*>(packet->userData);
    b->bytes.clear();
    b->home->emplace_back(b);
  }

  std::unique_ptr<PooledBuffer> TakeBuffer() {
    if (pool.empty()) {
      auto b = std::make_unique<PooledBuffer>();
      b->home = &pool;
      return b;
    }
    std::unique_ptr<PooledBuffer> b = std::move(pool.back());
    pool.pop_back();
    return b;
  }

  // Hands `bytes` to ENet for the peer. The vector's storage moves into a pooled buffer and `bytes`
  // comes back holding an empty buffer's storage, so a batch is sent without a copy.
  bool SendNow(ENetPeer* p, int channel, std::vector<uint8_t>& bytes) {
    if (p->state != ENET_PEER_STATE_CONNECTED || bytes.empty()) return false;
    std::unique_ptr<PooledBuffer> b = TakeBuffer();
    b->bytes.swap(bytes);
    ENetPacket* packet =
        enet_packet_create(b->bytes.data(), b->bytes.size(), flags[channel] | ENET_PACKET_FLAG_NO_ALLOCATE);
    if (!packet) {
      b->bytes.swap(bytes);
      pool.push_back(std::move(b));
      return false;
    }
    packet->userData = b.release();
    packet->freeCallback = &Impl::ReturnBuffer;
    if (QueueLeavingAckRoom(p, channel, packet) < 0) {
      if (packet->referenceCount == 0) enet_packet_destroy(packet);  // gives the buffer back
      return false;
    }
    ++packetsSent;
    SentTo(static_cast<uint32_t>(p - host->peers));
    return true;
  }

  // ENet cuts a packet larger than one datagram into fragments that each fill a datagram, so the
  // acknowledgements a flush writes first go out alone ahead of them (a list reply of three
  // fragments took four datagrams). It sizes the fragments from the peer's MTU when the packet is
  // queued: queued against an MTU lowered by room for two acknowledgements, the first fragment
  // carries them.
  static int QueueLeavingAckRoom(ENetPeer* p, int channel, ENetPacket* packet) {
    constexpr enet_uint32 kAckRoom = 2 * sizeof(ENetProtocolAcknowledge);
    const size_t whole = p->mtu - sizeof(ENetProtocolHeader) - sizeof(ENetProtocolSendFragment) -
                         (p->host->checksum ? sizeof(enet_uint32) : 0);
    if (packet->dataLength <= whole || p->mtu <= ENET_PROTOCOL_MINIMUM_MTU + kAckRoom) {
      return enet_peer_send(p, static_cast<enet_uint8>(channel), packet);
    }
    const enet_uint32 mtu = p->mtu;
    p->mtu = mtu - kAckRoom;
    int r = enet_peer_send(p, static_cast<enet_uint8>(channel), packet);
    p->mtu = mtu;
    return r;
  }

  bool SendNow(ENetPeer* p, int channel, const uint8_t* data, size_t size) {
    std::vector<uint8_t> copy(data, data + size);
    return SendNow(p, channel, copy);
  }

  // After an event of `peer`: the acknowledgements ENet just queued for it wait for Flush.
  void HoldAcks(uint32_t peer) {
    ENetPeer* p = Peer(peer);
    if (!p || enet_list_empty(&p->acknowledgements)) return;
    HeldAcks& h = held[peer];
    if (!enet_list_empty(&h.list) && h.connectId != p->connectID) FreeAcks(h.list);
    if (enet_list_empty(&h.list)) h.flushesWaited = 0;
    h.connectId = p->connectID;
    MoveAll(p->acknowledgements, h.list, false);
  }

  // Gives the held acknowledgements back to ENet (ahead of any it queued since) to be sent with
  // the next datagram; those of a peer that has gone or been replaced are dropped. With
  // `mayWait`, acknowledgements that would leave alone (nothing else is queued for the peer) and
  // have not waited yet are kept through this Flush for the next one.
  void ReleaseAcks(bool duePeersOnly = false, bool mayWait = false) {
    if (!held || !host) return;
    for (size_t i = 0; i < host->peerCount; ++i) {
      HeldAcks& h = held[i];
      if (enet_list_empty(&h.list)) continue;
      if (duePeersOnly && !DueThisRound(static_cast<uint32_t>(i))) continue;
      ENetPeer* p = &host->peers[i];
      if (mayWait && h.flushesWaited == 0 && enet_list_empty(&p->outgoingCommands) && p->connectID == h.connectId) {
        ++h.flushesWaited;
        continue;
      }
      if (p->connectID == h.connectId && p->state != ENET_PEER_STATE_DISCONNECTED &&
          p->state != ENET_PEER_STATE_ZOMBIE) {
        MoveAll(h.list, p->acknowledgements, true);
      } else {
        FreeAcks(h.list);
      }
    }
  }

  // Every packet of an unreliable channel passes here when test conditions are on.
  bool SendConditioned(uint32_t peer, int channel, const uint8_t* data, size_t size) {
    ENetPeer* p = Peer(peer);
    if (!p) return false;
    bool unreliable = !(flags[channel] & ENET_PACKET_FLAG_RELIABLE);
    if (!unreliable || !cond.Active()) return SendNow(p, channel, data, size);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    if (u(rng) < cond.lossRate) return true;  // lost on the way; the sender cannot tell
    double delay = cond.delayMs + cond.jitterMs * u(rng);
    if (u(rng) < cond.reorderRate) delay += std::max(10.0f, cond.delayMs + cond.jitterMs);
    if (delay <= 0) return SendNow(p, channel, data, size);
    delayed.push_back({clock() + delay, delayedSeq++, peer, p->connectID, channel,
                       std::vector<uint8_t>(data, data + size)});
    return true;
  }

  void ReleaseDelayed() {
    if (delayed.empty()) return;
    double now = clock();
    std::stable_sort(delayed.begin(), delayed.end(), [](const Delayed& a, const Delayed& b) {
      return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    size_t n = 0;
    while (n < delayed.size() && delayed[n].due <= now) {
      Delayed& d = delayed[n];
      ENetPeer* p = Peer(d.peer);
      // The slot may hold a different connection by now: drop rather than misdeliver.
      if (p && p->connectID == d.connectId) SendNow(p, d.channel, d.bytes.data(), d.bytes.size());
      ++n;
    }
    delayed.erase(delayed.begin(), delayed.begin() + static_cast<long>(n));
  }

  void FlushBatch(uint32_t index) {
    auto& b = batch[index];
    if (b.empty()) return;
    uint32_t peer = index / static_cast<uint32_t>(Channels());
    int channel = static_cast<int>(index % Channels());
    ENetPeer* p = Peer(peer);
    bool unreliable = !(flags[channel] & ENET_PACKET_FLAG_RELIABLE);
    if (p && !(unreliable && cond.Active())) {
      SendNow(p, channel, b);  // b comes back as an empty pooled buffer
    } else {
      SendConditioned(peer, channel, b.data(), b.size());
    }
    b.clear();
  }

  void CollectStats() {
    bytesSent += host->totalSentData;
    host->totalSentData = 0;
    datagramsSent += host->totalSentPackets;
    host->totalSentPackets = 0;
    bytesReceived += host->totalReceivedData;
    host->totalReceivedData = 0;
    datagramsReceived += host->totalReceivedPackets;
    host->totalReceivedPackets = 0;
  }

  uint32_t closeReason = 0;

  void DestroyHost(uint32_t reason) {
    if (!host) return;
    ReleaseAcks();  // ENet frees what its peers hold
    for (size_t i = 0; i < host->peerCount; ++i) {
      ENetPeer* p = &host->peers[i];
      if (p->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(p, reason);
    }
    enet_host_flush(host);
    CollectStats();
    enet_host_destroy(host);
    host = nullptr;
    batch.clear();
    dirty.clear();
    delayed.clear();
    held.reset();
  }
};

EnetTransport::EnetTransport() : impl_(std::make_unique<Impl>()) { impl_->clock = SteadyMsClock(); }

EnetTransport::~EnetTransport() { impl_->DestroyHost(0); }

bool EnetTransport::Listen(const std::string& bindAddress, uint16_t port, size_t peerSlots,
                           const ConnectionConfig& config) {
  EnsureEnet();
  Close();
  ENetAddress addr{};
  if (enet_address_set_host_ip(&addr, bindAddress.c_str()) != 0) {
    log::Error("Cannot listen: bad bind address \"" + bindAddress + "\"");
    return false;
  }
  addr.port = port;
  size_t channels = std::max<size_t>(1, config.channels.size());
  peerSlots = std::clamp<size_t>(peerSlots, 1, ENET_PROTOCOL_MAXIMUM_PEER_ID);
  impl_->host = enet_host_create(&addr, peerSlots, channels, 0, 0);
  if (!impl_->host) {
    log::Error("Cannot listen on " + bindAddress + ":" + std::to_string(port) + " (address in use?)");
    return false;
  }
  impl_->Setup(config);
  return true;
}

bool EnetTransport::OpenClient(const ConnectionConfig& config) {
  EnsureEnet();
  Close();
  size_t channels = std::max<size_t>(1, config.channels.size());
  impl_->host = enet_host_create(nullptr, 1, channels, 0, 0);
  if (!impl_->host) {
    log::Error("Cannot open a client socket");
    return false;
  }
  impl_->Setup(config);
  impl_->markReads = true;
  return true;
}

int EnetTransport::Connect(const std::string& host, uint16_t port, uint32_t data) {
  if (!impl_->host) return -1;
  ENetAddress addr{};
  if (enet_address_set_host(&addr, host.c_str()) != 0) {
    log::Error("Cannot connect: unknown host \"" + host + "\"");
    return -1;
  }
  addr.port = port;
  ENetPeer* p = enet_host_connect(impl_->host, &addr, impl_->Channels(), data);
  if (!p) return -1;
  impl_->ApplyPeerTimeouts(p);
  return static_cast<int>(p - impl_->host->peers);
}

bool EnetTransport::IsOpen() const { return impl_->host != nullptr && !impl_->closeRequested; }

void EnetTransport::Close(uint32_t reason) {
  if (impl_->inService) {
    impl_->closeRequested = true;
    impl_->closeReason = reason;
    return;
  }
  impl_->DestroyHost(reason);
  impl_->closeRequested = false;
}

uint16_t EnetTransport::Port() const { return impl_->host ? impl_->host->address.port : 0; }

int EnetTransport::SocketHandle() const { return impl_->host ? static_cast<int>(impl_->host->socket) : -1; }

bool EnetTransport::Queue(uint32_t peer, int channel, uint16_t type, std::span<const uint8_t> body) {
  Impl& m = *impl_;
  ENetPeer* p = m.Peer(peer);
  if (!p || p->state != ENET_PEER_STATE_CONNECTED) return false;
  if (channel < 0 || static_cast<size_t>(channel) >= m.Channels() || channel >= static_cast<int>(p->channelCount))
    return false;
  if (body.size() > kMaxMessageBody) return false;
  uint32_t index = peer * static_cast<uint32_t>(m.Channels()) + static_cast<uint32_t>(channel);
  auto& b = m.batch[index];
  size_t need = kMessageHeaderBytes + body.size();
  if (!m.config.batchMessages) {
    std::vector<uint8_t> one;
    one.reserve(need);
    AppendMessage(one, type, body);
    return m.SendConditioned(peer, channel, one.data(), one.size());
  }
  if (!b.empty() && b.size() + need > m.budget) m.FlushBatch(index);
  if (b.empty()) m.dirty.push_back(index);
  AppendMessage(b, type, body);
  if (b.size() >= m.budget) m.FlushBatch(index);
  return true;
}

bool EnetTransport::SendPacket(uint32_t peer, int channel, std::span<const uint8_t> packet) {
  Impl& m = *impl_;
  if (channel < 0 || static_cast<size_t>(channel) >= m.Channels()) return false;
  // Keep order with anything already batched on this channel.
  uint32_t index = peer * static_cast<uint32_t>(m.Channels()) + static_cast<uint32_t>(channel);
  if (index < m.batch.size()) m.FlushBatch(index);
  return m.SendConditioned(peer, channel, packet.data(), packet.size());
}

void EnetTransport::Flush() {
  Impl& m = *impl_;
  if (!m.host) return;
  // A client (one peer) whose frame sends nothing of its own keeps the acknowledgements of what
  // it read for one more Flush (one frame): most frames of a player send something, and the
  // acknowledgements ride along instead of taking a datagram of their own.
  const bool acksMayWait = m.markReads && m.dirty.empty() && m.delayed.empty();
  if (m.sendPeriod <= 1) {
    for (uint32_t index : m.dirty) m.FlushBatch(index);
    m.dirty.clear();
  } else {
    // The peers of this round get their batches and acknowledgements; the others keep theirs
    // for their own round.
    size_t kept = 0;
    for (uint32_t index : m.dirty) {
      if (m.DueThisRound(index / static_cast<uint32_t>(m.Channels()))) {
        m.FlushBatch(index);
      } else {
        m.dirty[kept++] = index;
      }
    }
    m.dirty.resize(kept);
  }
  m.ReleaseDelayed();
  m.ReleaseAcks(true, acksMayWait);
  enet_host_flush(m.host);
  m.CollectStats();
  if (m.sendPeriod > 1) m.sendRound = (m.sendRound + 1) % m.sendPeriod;
}

bool EnetTransport::Service(const Handlers& h) {
  if (!impl_->host) return true;
  Flush();
  bool ok = Poll(h);
  if (impl_->host && !impl_->closeRequested) Flush();
  return ok;
}

bool EnetTransport::Poll(const Handlers& h) {
  Impl& m = *impl_;
  if (!m.host) return true;
  m.inService = true;
  bool ok = true;
  auto handle = [&](ENetEvent& ev) {
    uint32_t peer = static_cast<uint32_t>(ev.peer - m.host->peers);
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        m.Connected(peer);
        m.ApplyPeerTimeouts(ev.peer);
        if (h.connected) h.connected(peer, ev.data);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        for (size_t c = 0; c < m.Channels(); ++c) m.batch[peer * m.Channels() + c].clear();
        FreeAcks(m.held[peer].list);
        if (h.disconnected) h.disconnected(peer, ev.data);
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        m.HoldAcks(peer);
        m.Heard(peer);
        // An empty packet is the other end's heartbeat: it carries no message.
        if (h.received && ev.packet->dataLength > 0) h.received(peer, ev.channelID, {ev.packet->data, ev.packet->dataLength});
        enet_packet_destroy(ev.packet);
        break;
      case ENET_EVENT_TYPE_NONE: break;
    }
  };
  // One enet_host_service reads the socket until it is empty (ENet's batch is 256 datagrams) and
  // then hands out what that produced; the rest of the events come from ENet's queue without
  // another round over the socket and every peer. The socket is read again only when the read
  // may have stopped early: at a connect or disconnect (ENet returns those at once), when no
  // datagram was read (the event came from ENet's queue or its timeout check), or after a full
  // batch. Bounded so that a flood cannot hold the frame forever; the rest waits for the next call.
  constexpr uint32_t kEnetReadBatch = 256;
  int budget = 8192;
  m.holdingAcks = true;
  if (m.markReads) m.WakeMark();
  while (budget > 0 && !m.closeRequested) {
    ENetEvent ev;
    m.datagramsRead = 0;
    // ENet sends what it has queued inside this call (its pings, resends, handshakes, and the
    // acknowledgements of the last datagram it read): the others are held back (Intercept).
    int r = enet_host_service(m.host, &ev, 0);
    if (r < 0) {
      ok = false;
      break;
    }
    if (r == 0) break;
    const bool readAll = ev.type == ENET_EVENT_TYPE_RECEIVE && m.datagramsRead > 0 && m.datagramsRead < kEnetReadBatch;
    handle(ev);
    --budget;
    while (budget > 0 && !m.closeRequested && enet_host_check_events(m.host, &ev) > 0) {
      handle(ev);
      --budget;
    }
    if (readAll) break;
  }
  m.holdingAcks = false;
  if (m.lastDatagramPeer >= 0) m.HoldAcks(static_cast<uint32_t>(m.lastDatagramPeer));
  m.lastDatagramPeer = -1;
  if (!m.closeRequested) m.KeepAlive(h);
  m.inService = false;
  if (m.closeRequested) {
    Close(m.closeReason);
    return ok;
  }
  m.CollectStats();
  return ok;
}

bool EnetTransport::ServiceBurst(const Handlers& h, int maxPasses) {
  Impl& m = *impl_;
  if (!m.host) return true;
  Flush();
  m.inService = true;
  bool ok = true;
  auto handle = [&](ENetEvent& ev) {
    uint32_t peer = static_cast<uint32_t>(ev.peer - m.host->peers);
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        m.Connected(peer);
        m.ApplyPeerTimeouts(ev.peer);
        if (h.connected) h.connected(peer, ev.data);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        for (size_t c = 0; c < m.Channels(); ++c) m.batch[peer * m.Channels() + c].clear();
        if (h.disconnected) h.disconnected(peer, ev.data);
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        m.HoldAcks(peer);
        m.Heard(peer);
        if (h.received && ev.packet->dataLength > 0) h.received(peer, ev.channelID, {ev.packet->data, ev.packet->dataLength});
        enet_packet_destroy(ev.packet);
        break;
      case ENET_EVENT_TYPE_NONE: break;
    }
  };
  // The acknowledgements of what a pass reads wait for that pass's flush and leave with the
  // replies, instead of a datagram of their own per peer (see Intercept).
  m.holdingAcks = true;
  for (int pass = 0; pass < maxPasses && !m.closeRequested; ++pass) {
    ENetEvent ev;
    int r = enet_host_service(m.host, &ev, 0);
    if (r < 0) {
      ok = false;
      break;
    }
    if (r > 0) handle(ev);
    // Everything this pass received, without another round over the socket and every peer.
    for (int budget = 8192; budget > 0 && !m.closeRequested && enet_host_check_events(m.host, &ev) > 0; --budget) {
      handle(ev);
    }
    if (m.closeRequested) break;
    if (m.lastDatagramPeer >= 0) m.HoldAcks(static_cast<uint32_t>(m.lastDatagramPeer));
    m.lastDatagramPeer = -1;
    for (uint32_t index : m.dirty) m.FlushBatch(index);
    m.dirty.clear();
    m.ReleaseAcks();
    enet_host_flush(m.host);
    if (r == 0 && !SocketReadable(static_cast<int>(m.host->socket))) break;
  }
  m.holdingAcks = false;
  m.lastDatagramPeer = -1;
  m.ReleaseAcks();
  if (!m.closeRequested) m.KeepAlive(h);
  m.inService = false;
  if (m.closeRequested) {
    Close(m.closeReason);
    return ok;
  }
  Flush();
  return ok;
}

void EnetTransport::Disconnect(uint32_t peer, uint32_t reason) {
  Impl& m = *impl_;
  ENetPeer* p = m.Peer(peer);
  if (!p || p->state == ENET_PEER_STATE_DISCONNECTED) return;
  for (size_t c = 0; c < m.Channels(); ++c) m.FlushBatch(peer * static_cast<uint32_t>(m.Channels()) + static_cast<uint32_t>(c));
  enet_peer_disconnect_later(p, reason);
  m.ReleaseAcks();
  enet_host_flush(m.host);
}

void EnetTransport::DisconnectNow(uint32_t peer, uint32_t reason) {
  Impl& m = *impl_;
  ENetPeer* p = m.Peer(peer);
  if (!p || p->state == ENET_PEER_STATE_DISCONNECTED) return;
  for (size_t c = 0; c < m.Channels(); ++c) m.batch[peer * m.Channels() + c].clear();
  FreeAcks(m.held[peer].list);
  enet_peer_disconnect_now(p, reason);
}

std::string EnetTransport::Address(uint32_t peer) const {
  ENetPeer* p = impl_->Peer(peer);
  if (!p) return {};
  char buf[64] = {};
  if (enet_address_get_host_ip(&p->address, buf, sizeof buf) != 0) return {};
  return buf;
}

int EnetTransport::RemotePort(uint32_t peer) const {
  ENetPeer* p = impl_->Peer(peer);
  return p ? p->address.port : 0;
}

float EnetTransport::RoundTripMs(uint32_t peer) const {
  ENetPeer* p = impl_->Peer(peer);
  return p ? static_cast<float>(p->roundTripTime) : 0.0f;
}

uint32_t EnetTransport::SilentMs(uint32_t peer) const {
  const Impl& m = *impl_;
  const ENetPeer* p = m.Peer(peer);
  if (!p || p->state != ENET_PEER_STATE_CONNECTED) return UINT32_MAX;
  const enet_uint32 silent = m.SilentMs(peer);
  return silent >= 0x80000000u ? UINT32_MAX : silent;
}

int EnetTransport::ChannelCount() const { return static_cast<int>(impl_->Channels()); }

int EnetTransport::PeerChannelCount(uint32_t peer) const {
  ENetPeer* p = impl_->Peer(peer);
  return p ? static_cast<int>(p->channelCount) : 0;
}

void EnetTransport::SetConditions(const LinkConditions& conditions, MsClock clock) {
  impl_->cond = conditions;
  impl_->rng.seed(conditions.seed);
  impl_->clock = clock ? std::move(clock) : SteadyMsClock();
}

uint64_t EnetTransport::WireBytesSent() const {
  return impl_->bytesSent + (impl_->host ? impl_->host->totalSentData : 0);
}

uint64_t EnetTransport::WirePacketsSent() const { return impl_->packetsSent; }

uint64_t EnetTransport::WireDatagramsSent() const {
  return impl_->datagramsSent + (impl_->host ? impl_->host->totalSentPackets : 0);
}

uint64_t EnetTransport::WireBytesReceived() const {
  return impl_->bytesReceived + (impl_->host ? impl_->host->totalReceivedData : 0);
}

uint64_t EnetTransport::WireDatagramsReceived() const {
  return impl_->datagramsReceived + (impl_->host ? impl_->host->totalReceivedPackets : 0);
}

}  // namespace detail
}  // namespace engine::net
