/*
 * Sends each log line to stderr, unless quiet, and then to the registered sinks. One shared State
 * holds the quiet flag, the sinks and the next id; Capture is itself a sink that stores lines for
 * later search.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <utility>

namespace engine::log {
namespace {

struct SinkEntry {
  int id;
  Sink sink;
};

struct State {
  bool quiet = false;
  int nextId = 1;
  std::vector<SinkEntry> sinks;
};

State& state() {
  // Built on first use, so logging also works while other static objects are being initialised.
  static State s;
  return s;
}

const char* Prefix(Level level) {
  switch (level) {
    case Level::Info: return "";
    case Level::Warning: return "warning: ";
    case Level::Error: return "error: ";
  }
  return "";
}

}  // namespace

void Write(Level level, std::string_view line) {
  State& s = state();
  if (!s.quiet) {
    // The precision argument bounds the print, because a string_view need not end in a null
    // character.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
  }
  // Copy: a sink may remove itself (a Capture going out of scope in a callback).
  auto sinks = s.sinks;
  for (auto& e : sinks) e.sink(level, line);
}

void Info(std::string_view line) { Write(Level::Info, line); }
void Warning(std::string_view line) { Write(Level::Warning, line); }
void Error(std::string_view line) { Write(Level::Error, line); }
void SetQuiet(bool quiet) { state().quiet = quiet; }

int AddSink(Sink sink) {
  State& s = state();
  // Ids count up from 1 and are not reused, so removing an old id again does nothing.
  int id = s.nextId++;
  s.sinks.push_back({id, std::move(sink)});
  return id;
}

void RemoveSink(int id) {
  auto& v = state().sinks;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->id == id) {
      v.erase(it);
      return;
    }
  }
}

Capture::Capture() {
  id_ = AddSink([this](Level, std::string_view line) { lines_.emplace_back(line); });
}

Capture::~Capture() { RemoveSink(id_); }

bool Capture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

int Capture::Count(std::string_view fragment) const {
  // Counts lines, not occurrences: "a a" counts once for "a".
  int n = 0;
  for (const auto& l : lines_) {
    if (l.find(fragment) != std::string::npos) ++n;
  }
  return n;
}

}  // namespace engine::log
