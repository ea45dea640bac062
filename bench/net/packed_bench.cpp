// Packed 32-bit integers: encode then decode, counted per value.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/net/net_reader.h"
#include "engine/net/net_writer.h"

using namespace engine::net;

namespace {

// 0: all one-byte values; 1: the game's mix (mostly small ids and counts, some health values
// and ports, a few hashes and negative patterns); 2: all five-byte values.
std::vector<uint32_t> Values(int mix) {
  std::mt19937 rng(42);
  std::vector<uint32_t> v(4096);
  for (auto& x : v) {
    uint32_t r = rng() % 100;
    if (mix == 0) {
      x = rng() % 241;
    } else if (mix == 2) {
      x = 0x1000000u + rng() % 0xF0000000u;
    } else {
      x = r < 70 ? rng() % 241 : r < 90 ? 241 + rng() % 2047 : r < 95 ? 2288 + rng() % 65536 : rng();
    }
  }
  return v;
}

void BM_PackedEncodeDecode(benchmark::State& state) {
  std::vector<uint32_t> values = Values(static_cast<int>(state.range(0)));
  NetWriter w;
  w.Reserve(values.size() * 5);
  uint64_t sum = 0;
  for (auto _ : state) {
    w.Clear();
    for (uint32_t v : values) w.WritePackedUInt32(v);
    NetReader r(w.Data());
    for (size_t i = 0; i < values.size(); ++i) sum += r.ReadPackedUInt32();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
  state.SetLabel(state.range(0) == 0 ? "one-byte" : state.range(0) == 1 ? "game mix" : "five-byte");
}
BENCHMARK(BM_PackedEncodeDecode)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
BENCHMARK_MAIN();
