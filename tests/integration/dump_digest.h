#pragma once
// Comparing whole state dumps: a digest of a dump and, where two differ, the first section (in key
// order) that does, with the first differing place inside it.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace itest {

// FNV-1a (64 bit) of the dump's text; objects print in key order, so equal dumps have equal digests.
uint64_t DumpDigest(const nlohmann::json& dump);

// "" when a equals b; else "section: path a-value != b-value" for the first differing section,
// e.g. "players: players[1].health 100 != 70" or "chat: chat.lines missing != [...]".
std::string FirstDifference(const nlohmann::json& a, const nlohmann::json& b);

// The dump without what measures the machine rather than the game: the "server" section (CPU time
// per frame, memory), each player's "latency" and the HUD's latency text.
nlohmann::json WithoutMeasurements(nlohmann::json dump);

}  // namespace itest
