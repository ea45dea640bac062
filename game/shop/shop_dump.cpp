/*
 * Collects what the shop shows at this moment into one JSON object for the automation dump.
 * ShopDump finds the Shop component, reads its selection, texts, preview stand and cells, and
 * takes the state of the money text from the HUD. References are tested before use, because a dump
 * may be asked for before the shop has been opened or built. InstallShopDump registers the
 * function as the "shop" section.
 */
#include "game/shop/shop_dump.h"

#include "engine/anim/animator.h"
#include "engine/app/app.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/color.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "engine/visual/camera.h"
#include "game/shop/shop.h"
#include "game/ui/ui_element.h"

namespace game {

namespace {

nlohmann::json ShownText(const engine::Ref<engine::Text>& t) {
  // Tests the whole parent chain, so a text inside a closed panel also gives null.
  if (!t || !t->gameObject()->activeInHierarchy()) return nullptr;
  return t->plainText();
}

std::string ButtonLabel(engine::Button* b) {
  engine::Text* text = b ? engine::ui::LabelOf(b) : nullptr;
  return text ? text->plainText() : "";
}

}  // namespace

nlohmann::json ShopDump(engine::World& world) {
  Shop* shop = nullptr;
  // The true includes inactive objects, since the shop panel is hidden while closed. With several
  // shops the last one found is used.
  for (Shop* s : world.FindObjectsOfType<Shop>(true)) shop = s;
  if (!shop) return nlohmann::json::object();
  nlohmann::json j;
  j["open"] = shop->gameObject()->activeInHierarchy();
  // Two empty lists would also be equal in size, hence the second test.
  j["built"] = shop->cells().size() == shop->catalogue().entries.size() && !shop->catalogue().entries.empty();
  j["category"] = shop->idSelectedTypeObject;
  j["read"] = shop->ReadData;
  j["cell"] = shop->idObjectCell;
  j["idObject"] = shop->idObject;
  const auto& cells = shop->cells();
  // The index may lie outside the list, for instance before any cell exists, so it is checked
  // before it is used.
  const bool valid = shop->idObject >= 0 && shop->idObject < static_cast<int>(cells.size());
  j["selected"] = valid && cells[static_cast<size_t>(shop->idObject)]
                      ? nlohmann::json(cells[static_cast<size_t>(shop->idObject)]->name())
                      : nlohmann::json(nullptr);
  j["previewed"] = shop->idObjectCellTemp == shop->idObjectCell;
  j["action"] = ShopActionName(shop->action());
  j["button"] = ButtonLabel(shop->ButtonUse.Get());
  j["buttonShown"] = shop->ButtonUse && shop->ButtonUse->gameObject()->activeInHierarchy();
  j["price"] = ShownText(shop->TextPrice);
  j["stock"] = ShownText(shop->TextAmmunition);
  nlohmann::json figures = nlohmann::json::array();
  // These texts are read even while hidden, and a missing one gives an empty string, so the array
  // keeps three places.
  for (const engine::Ref<engine::Text>* t : {&shop->TemtParametersFirst, &shop->TextParametersSecond, &shop->TextParametersThird}) {
    figures.push_back(*t ? (*t)->plainText() : std::string());
  }
  j["figures"] = std::move(figures);
  j["figuresShown"] = shop->PanelParameters && shop->PanelParameters->activeSelf();
  auto bars = shop->bars();
  j["bars"] = {bars[0], bars[1], bars[2]};
  j["idGetSetObj"] = shop->idGetSetObj;
  engine::GameObject* model = shop->standModel();
  j["model"] = model ? nlohmann::json(model->name()) : nlohmann::json(nullptr);
  j["standYaw"] = shop->PointSubject ? engine::EulerAngles(shop->PointSubject->transform().localRotation()).y : 0.0f;
  j["camera"] = shop->CameraShop && shop->CameraShop->isActiveAndEnabled();
  nlohmann::json shown = nlohmann::json::array();
  for (int i : shop->shownCells()) {
    // The shown cells are indices into the full cell list, not positions on screen.
    engine::GameObject* c = cells[static_cast<size_t>(i)].Get();
    if (!c) continue;
    engine::Image* icon = nullptr;
    // Child 0 is the icon by the layout of the cell template; a cell without children or without
    // an Image there reports an empty colour.
    if (c->transform().childCount() > 0) icon = c->transform().GetChild(0)->gameObject()->GetComponent<engine::Image>();
    nlohmann::json cell = nlohmann::json::object();
    cell["name"] = c->name();
    cell["icon"] = icon ? engine::ColorToHex(icon->color) : std::string();
    cell["scale"] = c->transform().localScale().x;
    shown.push_back(std::move(cell));
  }
  j["cells"] = shown;
  j["refusals"] = shop->refusals();
  j["lastSound"] = shop->lastSound();
  std::string moneyState;
  // Stays an empty string when the HUD, its money text or the animator is missing.
  if (UI_element* hud = world.FindObjectOfType<UI_element>()) {
    if (hud->TextPlayerMoney) {
      if (auto* a = hud->TextPlayerMoney->gameObject()->GetComponent<engine::Animator>()) {
        moneyState = a->GetCurrentAnimatorStateInfo(0).name;
      }
    }
  }
  j["moneyTextState"] = moneyState;
  j["spawnVehicle"] = shop->SpawnVehicle ? nlohmann::json(shop->SpawnVehicle->name()) : nlohmann::json(nullptr);
  nlohmann::json counts = nlohmann::json::array();
  // Seven numbers in category order, with 0 for an empty category.
  for (int c = 0; c < kShopCategories; ++c) counts.push_back(shop->catalogue().Category(c).size());
  j["catalogue"] = counts;
  return j;
}

void InstallShopDump(engine::App& app) { app.dumper().AddSection("shop", ShopDump); }

}  // namespace game
