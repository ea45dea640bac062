// 10 000 preference sets (each its own committed transaction) and 10 000 gets, on a real file in a
// temporary directory, with both sync levels, plus the in-memory store for reference.
// Run: build/bin/bench_prefs
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/weapon_code.h"

namespace {

namespace fs = std::filesystem;
constexpr int kOps = 10000;

// The keys a game session touches: ammunition stock per weapon, money boxes, the balance.
std::vector<std::string> SessionKeys() {
  std::vector<std::string> keys;
  for (int t = 0; t <= 4; ++t) {
    for (int n = 1; n <= 7; ++n) keys.push_back(game::KeyWeaponTotalRounds(game::WeaponCode(t, n)));
  }
  for (int id = 0; id < 160; ++id) keys.push_back(game::KeyBoxMoney(id));
  keys.push_back(game::KeyPlayerMoney);
  return keys;
}

struct BenchDir {
  fs::path path = fs::temp_directory_path() / ("opencity-bench-prefs-" + std::to_string(getpid()));
  BenchDir() { fs::remove_all(path); }
  ~BenchDir() { fs::remove_all(path); }
};

enum Mode { kNormal, kFull, kMemory };

std::unique_ptr<engine::PrefsStore> OpenStore(Mode mode, const fs::path& dir) {
  if (mode == kMemory) return engine::PrefsStore::OpenInMemory();
  engine::PrefsOptions options;
  options.syncEveryWrite = mode == kFull;
  return engine::PrefsStore::Open(dir, options);
}

// One iteration is 10 000 sets (or gets); the time column is the time for all of them, wall clock.
void Sets(benchmark::State& state, Mode mode) {
  engine::log::SetQuiet(true);
  const auto keys = SessionKeys();
  BenchDir dir;
  auto store = OpenStore(mode, dir.path);
  int32_t v = 0;
  for (auto _ : state) {
    for (int i = 0; i < kOps; ++i) store->SetInt(keys[i % keys.size()], ++v);
  }
  state.SetItemsProcessed(state.iterations() * kOps);
}

void Gets(benchmark::State& state, Mode mode) {
  engine::log::SetQuiet(true);
  const auto keys = SessionKeys();
  BenchDir dir;
  auto store = OpenStore(mode, dir.path);
  for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int32_t>(i));
  int64_t sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kOps; ++i) sum += store->GetInt(keys[i % keys.size()]);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kOps);
}

}  // namespace

int main(int argc, char** argv) {
  const std::pair<const char*, Mode> modes[] = {{"WalNormal", kNormal}, {"WalFull", kFull}, {"Memory", kMemory}};
  for (auto [name, mode] : modes) {
    benchmark::RegisterBenchmark((std::string("Prefs/10000Sets/") + name).c_str(), Sets, mode)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0);
  }
  for (auto [name, mode] : modes) {
    benchmark::RegisterBenchmark((std::string("Prefs/10000Gets/") + name).c_str(), Gets, mode)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
