/*
 * Gives each world one WebServices and fills its base addresses from the settings.
 */
#include "game/online/web_services.h"

#include "engine/core/service.h"
#include "engine/settings/settings.h"

namespace game {

namespace {

// Clients append paths that begin with "/", so "host//" becomes "host"; a base of slashes alone
// becomes empty and counts as not configured.
std::string Trimmed(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

WebServices& WebServices::Of(engine::World& world) { return engine::ServiceOf<WebServices>(world); }

void WebServices::Configure(const engine::Settings& s) {
  webBase = Trimmed(s.GetString("webService.baseAddress", ""));
  // Uses webBase as its fallback, so webBase must be set first.
  webPlainBase = Trimmed(s.GetString("webService.plainBaseAddress", webBase));
  promoBase = Trimmed(s.GetString("promotionService.baseAddress", ""));
  promoPlainBase = Trimmed(s.GetString("promotionService.plainBaseAddress", promoBase));
}

}  // namespace game
