#pragma once
// The include directions of docs/architecture.md as a check over a source tree: every quoted
// include in engine/, game/ and render/ that names a path of this tree is held against the layer
// rules (engine/ includes only engine/; render/ only engine/ and render/; game/ only engine/ and
// game/) and, between the game's folders, against the floor table of include_rules.cpp.
#include <filesystem>
#include <string>
#include <vector>

namespace archcheck {

// Why an include of `path` from `file` (both relative to the root) breaks the rules; "" if it is
// allowed or names no file of this tree.
std::string IncludeFault(const std::string& file, const std::string& path);

// Every fault under `root`, as "file:line: includes \"path\": why", in file order.
std::vector<std::string> IncludeFaults(const std::filesystem::path& root);

}  // namespace archcheck
