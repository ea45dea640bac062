// Any bytes as one of the settings files the programs read: the game's --config over its built-in
// defaults (and the key bindings it carries), a key-binding object, the master server's and the
// web service's settings files, and the platform values a settings file names (the fixed clock,
// the system language). Never a crash; a merged tree written out reads back the same; every
// binding stays a text; a refused master or web-service file changes nothing; a clock that reads
// is a real date and time, a language a two-letter code.
//
// Input: byte 0 picks the reader, the rest is the file's text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "apps/master-server/settings.h"
#include "apps/web-service/service_config.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/settings/settings.h"
#include "engine/visual/key_bindings.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The keys the game reads at start, each with its type (see assets/settings.json).
void ReadLikeTheGame(const engine::Settings& s) {
  (void)s.GetString("masterServer.address", "");
  (void)s.GetInt("masterServer.port", 0);
  (void)s.GetFloat("masterServer.refreshSeconds", 0);
  (void)s.GetBool("masterServer.testLocalHost", false);
  (void)s.GetInt("server.port", 0);
  (void)s.GetInt("server.maxPlayers", 0);
  (void)s.GetString("server.name", "");
  (void)s.GetString("application.version", "");
  (void)s.GetString("prefs.dataDir", "");
  (void)s.GetFloat("http.timeoutSeconds", 0);
  (void)s.GetInt("http.maxReplyBytes", 0);
  (void)s.GetBool("ads.test", false);
  (void)s.GetString("", "");
  (void)s.GetInt(".", 0);
  (void)s.GetInt("a..b", 0);
}

void CheckBindings(const engine::KeyBindings& keys) {
  engine::Input in;
  in.Press("W");
  in.Press("Space");
  for (const auto& [action, key] : keys.all()) {
    (void)keys.Held(in, action);
    (void)keys.Down(in, action);
  }
  const engine::Vec2 move = keys.MoveAxis(in);
  Check(move.x >= -1 && move.x <= 1 && move.y >= -1 && move.y <= 1);
}

void GameConfig(std::string_view text) {
  engine::Settings over = engine::Settings::FromJsonText(text, "fuzz.json");
  engine::Settings merged = engine::Settings::Defaults();
  merged.Overlay(over, "fuzz.json");
  ReadLikeTheGame(merged);
  const std::string once = merged.ToJson();
  Check(engine::Settings::FromJsonText(once, "again").ToJson() == once);
  engine::KeyBindings keys;
  keys.ApplySettings(merged);
  CheckBindings(keys);
}

void KeyObject(std::string_view text) {
  engine::KeyBindings keys;
  const size_t actions = keys.all().size();
  const int applied = keys.ApplyJson(text, "fuzz.json");
  Check(applied >= 0 && keys.all().size() == actions);  // never a new action
  Check(keys.Key("NoSuchAction").empty());
  CheckBindings(keys);
}

void MasterFile(std::string_view text) {
  app::MasterServerSettings s;
  std::string error;
  if (!app::ApplySettingsJson(std::string(text), s, error)) {
    Check(!error.empty());
    return;
  }
  Check(s.port >= 0 && s.port <= 65535);
  Check(s.maxConnections >= 1 && s.maxHostsPerConnection >= 1);
}

void WebServiceFile(std::string_view text) {
  static const std::filesystem::path file = [] {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("settings_files_fuzz." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir / "web-service.json";
  }();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  websvc::ServiceConfig config, defaults;
  std::string why;
  if (!websvc::LoadConfigFile(file, &config, &why)) {
    Check(!why.empty());
    Check(config.httpsPort == defaults.httpsPort && config.servers.size() == defaults.servers.size());
    return;
  }
  Check(config.httpsPort >= 0 && config.httpsPort <= 65535 && config.httpPort >= 0 && config.httpPort <= 65535);
}

void PlatformValues(std::string_view text) {
  engine::LocalTime t;
  if (engine::ParseLocalTime(text, &t)) {
    Check(t.year >= 1971 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
    Check(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 60);
  }
  const std::string lang = engine::LanguageFromLocale(text);
  Check(lang.size() == 2 && lang[0] >= 'a' && lang[0] <= 'z' && lang[1] >= 'a' && lang[1] <= 'z');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  engine::log::SetQuiet(true);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 5) {
    case 0: GameConfig(text); break;
    case 1: KeyObject(text); break;
    case 2: MasterFile(text); break;
    case 3: WebServiceFile(text); break;
    case 4: PlatformValues(text); break;
  }
  return 0;
}
