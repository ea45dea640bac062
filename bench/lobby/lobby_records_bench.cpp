// Encoding and decoding the host-list reply with 100 hosts: the work behind every list request.
#include <benchmark/benchmark.h>

#include "engine/net/net_reader.h"
#include "engine/net/net_writer.h"
#include "game/lobby/master_msg_types.h"

namespace {

using M = game::MasterMsgTypes;

// Both benchmarks build their input here before the timed loop, so string building is not measured
// and both work on the same 100 entries.
M::ListOfHostsMessage HundredHosts() {
  M::ListOfHostsMessage list;
  for (int i = 0; i < 100; ++i) {
    list.hosts.push_back({"Server number " + std::to_string(i), "127.0.0." + std::to_string(i % 250 + 1),
                          7000 + i, 50, i % 50, "1.4"});
  }
  return list;
}

void BM_EncodeHostList100(benchmark::State& state) {
  M::ListOfHostsMessage list = HundredHosts();
  engine::net::NetWriter w;
  for (auto _ : state) {
    // Empties the writer so that its size after the loop is that of one list, as the byte count
    // below needs.
    w.Clear();
    list.Serialize(w);
    benchmark::DoNotOptimize(w.Data().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.Size()));
}
BENCHMARK(BM_EncodeHostList100);

void BM_DecodeHostList100(benchmark::State& state) {
  engine::net::NetWriter w;
  HundredHosts().Serialize(w);
  for (auto _ : state) {
    // A new reader and list each pass make every decode start from the same encoded bytes.
    engine::net::NetReader r(w.Data());
    M::ListOfHostsMessage list;
    benchmark::DoNotOptimize(list.Deserialize(r));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.Size()));
}
BENCHMARK(BM_DecodeHostList100);

}  // namespace

BENCHMARK_MAIN();
