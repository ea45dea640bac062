/*
 * Builds the web-service objects under a canvas the menu scene supplies and wires their buttons.
 * Each component gets pointers to the widgets it works on, and clicks go back to it through an
 * engine::Ref. The server list and refresh button belong to the caller and are shared with the
 * lobby's client, so they must exist before BuildMenuOnline runs.
 */
#include "game/content/menu_online.h"

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "game/online/ads_my_games.h"
#include "game/online/chek_player.h"
#include "game/online/php_form.h"
#include "game/online/reg_download_game.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

void Statistics(engine::World& w, GameObject* canvas) {
  GameObject* panel = ui::CreatePanel(w, "PanelStatistics", canvas);
  ui::Place(panel, ui::kTopLeft, Vec2(360, 300), Vec2(880, 200));
  panel->AddComponent<engine::Image>()->color = engine::Color(0.16f, 0.18f, 0.22f, 1);
  ChekPlayer* stats = panel->AddComponent<ChekPlayer>();
  // Both labels start empty and the bar below has no height, so the panel shows no figures until
  // ChekPlayer fills them in.
  stats->textTotalPlayer = ui::Label(w, "textTotalPlayer", panel, "", 18, ui::kTopLeft, Vec2(330, 30), Vec2(15, 12));
  stats->textTotalForDay = ui::Label(w, "textTotalForDay", panel, "", 18, ui::kTopLeft, Vec2(200, 30), Vec2(130, 50));
  // The bar grows upwards from the panel's bottom edge.
  engine::Image* bar = ui::CreateImage(w, "ImageToDayChart", panel);
  // y runs downwards, so 1 is the bottom edge. With the pivot there too, a larger height extends
  // the bar upwards from 12 above the edge; it spans x 15 to 115, left of the day label at 130.
  engine::RectTransform* r = ui::Rect(bar->gameObject());
  r->anchorMin = r->anchorMax = Vec2(0, 1);
  r->pivot = Vec2(0, 1);
  r->anchoredPosition = Vec2(15, -12);
  r->sizeDelta = Vec2(100, 0);
  bar->color = engine::Color(0.3f, 0.7f, 0.4f, 1);
  stats->ImageToDayChart = bar;
  engine::Button* again = ui::Btn(w, "ButtonRefreshStatistics", panel, "Refresh", ui::kBottomRight, Vec2(140, 40),
                                  Vec2(-12, -12));
  // The listener holds a Ref and tests it, so a click after the component is gone does nothing.
  engine::Ref<ChekPlayer> ref(stats);
  again->onClick.AddListener([ref] { if (ref) ref->RefreshData(); });
}

void Banner(engine::World& w, GameObject* canvas) {
  // The component sits on its own object, not on the panel, because the panel is deactivated
  // below.
  GameObject* holder = w.CreateObject("AdsMyGames", canvas);
  AdsMyGames* ads = holder->AddComponent<AdsMyGames>();
  GameObject* panel = ui::CreatePanel(w, "PanelBaner", canvas);
  ui::Rect(panel)->Place(ui::kCenter, Vec2(640, 320));
  panel->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.85f);
  engine::Button* open = ui::Btn(w, "ButtonAds", panel, "", ui::kCenter, Vec2(600, 280), Vec2(0));
  engine::Image* picture = open->gameObject()->GetComponent<engine::Image>();  // the banner is the button
  picture->sprite = engine::Sprite{"Sprites/SpriteBanerPlaceholder", {600, 280}};  // until the banner arrives
  engine::Button* close = ui::Btn(w, "ButtonCloseBaner", panel, "X", ui::kTopRight, Vec2(44, 44), Vec2(-6, 6));
  panel->SetActive(false);
  ads->PanelBaner = panel;
  ads->imageBanerAds = picture;
  engine::Ref<AdsMyGames> ref(ads);
  open->onClick.AddListener([ref] { if (ref) ref->ButtonAds(); });
  close->onClick.AddListener([ref] { if (ref) ref->ButtonClose(); });
}

}  // namespace

void BuildMenuOnline(engine::World& w, GameObject* canvas, GameObject* serverList, engine::Button* refresh) {
  GameObject* form = w.CreateObject("phpForm", canvas);
  phpForm* php = form->AddComponent<phpForm>();
  php->ScrollServer = serverList;
  engine::Ref<phpForm> phpRef(php);
  // Adds to the button's listeners: the menu scene has already attached the lobby client's
  // refresh, so one click updates both sources.
  if (refresh) refresh->onClick.AddListener([phpRef] { if (phpRef) phpRef->UpdateServersInfo(); });
  w.CreateObject("RegDownloadGame", canvas)->AddComponent<RegDownloadGame>();
  Statistics(w, canvas);
  Banner(w, canvas);
}

}  // namespace game
