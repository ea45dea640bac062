// The "Menu" scene: the main camera with MenuUI and the menu's Localization, the name field, the
// start and offline buttons, the server list, the loading panel, the update notice, the settings
// panel, the money balance and the consent dialog. Every object is named after the field that
// refers to it, so the network manager, the server-list clients and automation find it by name.
#include <string>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "engine/visual/camera.h"
#include "game/content/content.h"
#include "game/content/menu_online.h"
#include "game/lobby/network_master_client.h"
#include "game/online/gdpr_policy.h"
#include "game/ui/localization.h"
#include "game/ui/menu_ui.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

// Places a window of fixed size about the middle of its parent. The full backdrops,
// PanelPrivacyPolicy and PanelLoadScene, call ui::CreatePanel directly instead and keep the extent
// it gives them.
GameObject* Panel(engine::World& w, const char* name, GameObject* parent, Vec2 box, engine::Color back) {
  GameObject* p = ui::CreatePanel(w, name, parent);
  ui::Rect(p)->Place(ui::kCenter, box);
  p->AddComponent<engine::Image>()->color = back;
  return p;
}

// Builds the consent dialog and fills four of the caller's SceneMenu labels on the way. The result
// is returned so that the caller can wire the settings panel's GDPR button to it, which is built
// before this dialog exists.
GDPRPolicy* Consent(engine::World& w, GameObject* canvas, SceneMenu& m) {
  // The component gets an object of its own beside the dialog, not inside it, so switching
  // PanelPrivacyPolicy off does not switch off the object that has to bring it back.
  GameObject* holder = w.CreateObject("GDPRPolicy", canvas);
  GDPRPolicy* gdpr = holder->AddComponent<GDPRPolicy>();

  GameObject* dialog = ui::CreatePanel(w, "PanelPrivacyPolicy", canvas);
  dialog->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.75f);
  GameObject* formAds = Panel(w, "FormAds", dialog, Vec2(620, 300), engine::Color(0.16f, 0.18f, 0.22f, 1));
  // Offsets grow downwards, so -50 is the upper button. At 70 high the two cover -85 to -15 and 15
  // to 85 about the centre, leaving a gap of 30 inside the 300 high form.
  engine::Button* relevant = ui::Btn(w, "ButtonRelevantAds", formAds, "", ui::kCenter, Vec2(520, 70), Vec2(0, -50));
  engine::Button* less = ui::Btn(w, "ButtonLessRelevant", formAds, "", ui::kCenter, Vec2(520, 70), Vec2(0, 50));
  GameObject* formGdpr = Panel(w, "FormGDPR", dialog, Vec2(620, 300), engine::Color(0.16f, 0.18f, 0.22f, 1));
  ui::Label(w, "TextPrivacyPolicy", formGdpr, "Privacy Policy\nПолитика конфиденциальности", 20, ui::kTop,
            Vec2(560, 120), Vec2(0, 20))
      ->alignment = engine::Text::Align::MiddleCenter;
  engine::Button* agree = ui::Btn(w, "ButtonAgree", formGdpr, "", ui::kBottom, Vec2(240, 60), Vec2(130, -30));
  engine::Button* back = ui::Btn(w, "ButtonBack", formGdpr, "", ui::kBottom, Vec2(240, 60), Vec2(-130, -30));
  // Both forms fill the same 620 x 300 box in the middle of the dialog, so just one may be active
  // at a time. The ads form is the one left showing here.
  formGdpr->SetActive(false);

  gdpr->PanelPrivacyPolicy = dialog;
  gdpr->FormAds = formAds;
  gdpr->FormGDPR = formGdpr;
  // The listeners copy this Ref and test it at each click, so an empty Ref turns the click into a
  // no-op instead of a call through a stale pointer.
  engine::Ref<GDPRPolicy> g(gdpr);
  // The two handlers number their choices differently: GDPRAds takes 0 for relevant ads and 1 for
  // less relevant ones, while ButtonGDPR takes 1 for agree and 0 for back. Swapping an argument
  // compiles without complaint and records the wrong choice.
  relevant->onClick.AddListener([g] { if (g) g->GDPRAds(0); });
  less->onClick.AddListener([g] { if (g) g->GDPRAds(1); });
  agree->onClick.AddListener([g] { if (g) g->ButtonGDPR(1); });
  back->onClick.AddListener([g] { if (g) g->ButtonGDPR(0); });
  // These buttons were made with empty captions; their labels go into SceneMenu, through which the
  // menu's Localization reaches them.
  m.textRelevantAds = ui::LabelOf(relevant);
  m.textLessRelevant = ui::LabelOf(less);
  m.textAgree = ui::LabelOf(agree);
  m.textBack = ui::LabelOf(back);
  return gdpr;
}

// A picture at the left end of a button, under its label.
void ButtonIcon(engine::World& w, engine::Button* button, const char* sprite) {
  engine::Image* i = ui::Img(w, "Icon", button->gameObject(), ui::kLeft, Vec2(32, 32), Vec2(10, 0), engine::kColorWhite);
  i->sprite = engine::Sprite{sprite, {64, 64}};
  // The picture lies on top of the button's area, so it must not take pointer hits that are meant
  // for the button.
  i->raycastTarget = false;
}

}  // namespace

// Creation order matters throughout: later children of the canvas are drawn over earlier ones, and
// several steps use objects made above them, such as the list container, the refresh button and
// the settings panel.
void BuildMenuScene(engine::World& w) {
  GameObject* cam = w.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>();
  Localization* loc = cam->AddComponent<Localization>();
  MenuUI* menu = cam->AddComponent<MenuUI>();
  // A reference into the Localization component, so each assignment to m below fills that
  // component directly. It is used only while building; no listener captures it.
  SceneMenu& m = loc->sceneMenu;
  engine::Ref<MenuUI> mu(menu);

  GameObject* canvas = ui::CreateCanvas(w, "CanvasMenu");
  // Laid out for 1280 x 720 and never smaller, so 4:3 and 21:9 windows keep every control on screen.
  canvas->GetComponent<engine::Canvas>()->screenMatchMode = engine::Canvas::ScreenMatchMode::Expand;
  canvas->AddComponent<engine::Image>()->color = engine::Color(0.12f, 0.14f, 0.18f, 1);

  engine::Text* title = ui::Label(w, "TextTitle", canvas, "OPEN CITY", 44, ui::kTop, Vec2(420, 60), Vec2(0, 18));
  title->alignment = engine::Text::Align::MiddleCenter;
  title->fontStyle = engine::Text::Style::Bold;
  title->color = engine::Color(0.95f, 0.69f, 0.2f, 1);

  // Balance, beside the money picture.
  engine::Image* coin = ui::Img(w, "IconMoney", canvas, ui::kTopRight, Vec2(36, 36), Vec2(-24, 18), engine::kColorWhite);
  // The coin covers 24 to 60 from the right edge and the amount ends at 66, which leaves a gap of
  // 6. The amount is right-aligned, so a longer number grows to the left, away from the coin.
  coin->sprite = engine::Sprite{"Sprites/SpriteIconMoney", {64, 64}};
  coin->raycastTarget = false;
  menu->TextMoney = ui::Label(w, "TextMoney", canvas, "0", 28, ui::kTopRight, Vec2(200, 40), Vec2(-66, 16));
  menu->TextMoney->alignment = engine::Text::Align::MiddleRight;
  menu->TextMoney->fontStyle = engine::Text::Style::Bold;

  // Name and the two ways to play (the network manager binds the buttons and reads the name).
  engine::InputField* name = ui::CreateInputField(w, "InputNamePlayer", canvas, "Player name");
  ui::Place(name->gameObject(), ui::kTopLeft, Vec2(320, 44), Vec2(40, 30));
  name->characterLimit = 20;
  // The cast is unchecked: it relies on CreateInputField making its placeholder a Text. A
  // different kind of graphic there would break this line and the field set below.
  engine::Text* placeholder = static_cast<engine::Text*>(name->placeholder.Get());
  placeholder->gameObject()->SetName("PlaceholderTextName");
  menu->InputNamePlayer = name;
  menu->PlaceholderTextName = placeholder;
  // Built shown so the network manager finds it; MenuUI hides it after the first frame.
  engine::Button* start = ui::Btn(w, "ButtonStartGame", canvas, "", ui::kBottomRight, Vec2(260, 64), Vec2(-40, -40));
  menu->ButtonStartGame = start;
  ButtonIcon(w, start, "Sprites/SpriteIconOnline");
  // The offline game is the way most players start: the big amber button.
  engine::Button* offline =
      ui::Btn(w, "ButtonOfflineMode", canvas, "", ui::kBottomRight, Vec2(300, 80), Vec2(-40, -120));
  // Recolours the button's own background image, which sits on the same object as the Button; the
  // icon added next is a separate child.
  offline->gameObject()->GetComponent<engine::Image>()->color = engine::Color(0.95f, 0.69f, 0.2f, 1);
  ButtonIcon(w, offline, "Sprites/SpriteIconPlay");
  ui::LabelOf(offline)->fontSize = 24;
  ui::LabelOf(offline)->fontStyle = engine::Text::Style::Bold;
  menu->ButtonOfflineMode = offline;
  m.textButtonStartGame = ui::LabelOf(start);
  m.textButtonOfflineMode = ui::LabelOf(offline);

  // Server list: headers, the chosen server, refresh, and the container the list clients fill.
  m.textServerName = ui::Label(w, "textServerName", canvas, "", 18, ui::kTopLeft, Vec2(300, 28), Vec2(40, 100));
  m.textPalyersNumber = ui::Label(w, "textPalyersNumber", canvas, "", 18, ui::kTopLeft, Vec2(164, 28), Vec2(532, 100));
  m.textPalyersNumber->alignment = engine::Text::Align::MiddleCenter;
  menu->TextServerAddresAndPort =
      ui::Label(w, "TextServerAddresAndPort", canvas, "", 18, ui::kBottomLeft, Vec2(640, 30), Vec2(40, -60));
  engine::Button* refresh = ui::Btn(w, "ButtonRefresh", canvas, "", ui::kTopLeft, Vec2(160, 44), Vec2(880, 140));
  m.textRefresh = ui::LabelOf(refresh);
  ButtonIcon(w, refresh, "Sprites/SpriteIconRefresh");
  engine::ScrollRect* list = ui::CreateScrollRect(w, "ScrollServerView", canvas);
  ui::Place(list->gameObject(), ui::kTopLeft, Vec2(820, 440), Vec2(40, 140));
  // The scrolled content, not the view around it, carries the name ScrollServer, because rows have
  // to be added to the content in order to scroll.
  list->content->gameObject()->SetName("ScrollServer");
  ui::Label(w, "textVersionServer", canvas, "Version", 18, ui::kTopLeft, Vec2(140, 28), Vec2(716, 100))->alignment =
      engine::Text::Align::MiddleRight;

  // The lobby's host list: the master client fills the container and listens to the refresh.
  GameObject* lobby = w.CreateObject("NetworkMasterClient");
  NetworkMasterClient* master = lobby->AddComponent<NetworkMasterClient>();
  master->ScrollServer = list->content->gameObject();
  engine::Ref<NetworkMasterClient> masterRef(master);
  refresh->onClick.AddListener([masterRef] { if (masterRef) masterRef->RefreshListServer(); });

  // Update notice.
  GameObject* update = Panel(w, "PanelUpdateGame", canvas, Vec2(560, 200), engine::Color(0.2f, 0.22f, 0.28f, 1));
  menu->TextUpdateInfo = ui::Label(w, "TextUpdateInfo", update, "", 18, ui::kTop, Vec2(520, 100), Vec2(0, 16));
  menu->TextUpdateInfo->alignment = engine::Text::Align::MiddleCenter;
  // MenuUI and SceneMenu share this one label, so whichever writes to it last decides what the
  // notice says.
  m.textUpdateInfo = menu->TextUpdateInfo;
  engine::Button* updateButton = ui::Btn(w, "ButtonUpdateGame", update, "", ui::kBottom, Vec2(220, 56), Vec2(0, -20));
  m.textButtonUpdate = ui::LabelOf(updateButton);
  updateButton->onClick.AddListener([mu] { if (mu) mu->ButtonUpdateGame(); });
  engine::Button* closeUpdate = ui::Btn(w, "ButtonCloseUpdate", update, "X", ui::kTopRight, Vec2(40, 40), Vec2(-6, 6));
  engine::Ref<GameObject> updateRef(update);
  // Closing only hides the panel and does not go through MenuUI, so the notice can be shown again
  // later.
  closeUpdate->onClick.AddListener([updateRef] { if (updateRef) updateRef->SetActive(false); });
  update->SetActive(false);
  menu->PanelUpdateGame = update;

  // The web service's list, statistics, reports and banner: over the list, under the settings and
  // loading panels and the consent dialog, which are drawn over the whole menu.
  BuildMenuOnline(w, canvas, list->content->gameObject(), refresh);

  // Settings.
  engine::Button* openSettings = ui::Btn(w, "ButtonSetting", canvas, "", ui::kTopRight, Vec2(200, 50), Vec2(-24, 70));
  m.textButtonSetting = ui::LabelOf(openSettings);
  ButtonIcon(w, openSettings, "Sprites/SpriteIconSettings");
  GameObject* settings = Panel(w, "PanelSetting", canvas, Vec2(640, 520), engine::Color(0.18f, 0.2f, 0.25f, 1));
  m.textSetting = ui::Label(w, "textSetting", settings, "", 26, ui::kTop, Vec2(400, 40), Vec2(0, 16));
  m.textSetting->alignment = engine::Text::Align::MiddleCenter;
  // Rows are 80 apart, with controls shifted to line up with their labels. In the first row the
  // label runs from 80 to 110 and the buttons from 74 to 118, so their middles are at 95 and 96.
  m.textLanguage = ui::Label(w, "textLanguage", settings, "", 18, ui::kTopLeft, Vec2(200, 30), Vec2(30, 80));
  // The language names are fixed text and are not passed to SceneMenu, so each stays readable to
  // its own speakers whichever language is active.
  menu->ButtonLangEn = ui::Btn(w, "ButtonLangEn", settings, "English", ui::kTopLeft, Vec2(150, 44), Vec2(260, 74));
  menu->ButtonLangRu = ui::Btn(w, "ButtonLangRu", settings, "Русский", ui::kTopLeft, Vec2(150, 44), Vec2(430, 74));
  m.textDistRendering = ui::Label(w, "textDistRendering", settings, "", 18, ui::kTopLeft, Vec2(220, 30), Vec2(30, 160));
  menu->SliderDistRendering = ui::CreateSlider(w, "SliderDistRendering", settings, 50, 1000);
  ui::Place(menu->SliderDistRendering->gameObject(), ui::kTopLeft, Vec2(240, 24), Vec2(260, 164));
  menu->DistRendering = ui::Label(w, "DistRendering", settings, "", 18, ui::kTopLeft, Vec2(100, 30), Vec2(510, 160));
  m.textShadow = ui::Label(w, "textShadow", settings, "", 18, ui::kTopLeft, Vec2(200, 30), Vec2(30, 240));
  menu->ButtonShadowOn = ui::Btn(w, "ButtonShadowOn", settings, "", ui::kTopLeft, Vec2(150, 44), Vec2(260, 234));
  menu->ButtonShadowOff = ui::Btn(w, "ButtonShadowOff", settings, "", ui::kTopLeft, Vec2(150, 44), Vec2(430, 234));
  m.textButtonShadowOn = ui::LabelOf(menu->ButtonShadowOn.Get());
  m.textButtonShadowOff = ui::LabelOf(menu->ButtonShadowOff.Get());
  m.textSound = ui::Label(w, "textSound", settings, "", 18, ui::kTopLeft, Vec2(200, 30), Vec2(30, 320));
  menu->SliderVolume = ui::CreateSlider(w, "SliderVolume", settings, 0, 100);
  ui::Place(menu->SliderVolume->gameObject(), ui::kTopLeft, Vec2(240, 24), Vec2(260, 324));
  menu->SoundVolume = ui::Label(w, "SoundVolume", settings, "", 18, ui::kTopLeft, Vec2(100, 30), Vec2(510, 320));
  engine::Button* privacy =
      ui::Btn(w, "ButtonPrivacy", settings, "GDPR", ui::kBottomLeft, Vec2(120, 44), Vec2(30, -24));
  engine::Button* close = ui::Btn(w, "ButtonClose", settings, "", ui::kBottom, Vec2(200, 50), Vec2(0, -20));
  m.textButtonClose = ui::LabelOf(close);
  settings->SetActive(false);

  engine::Ref<GameObject> settingsRef(settings);
  openSettings->onClick.AddListener([settingsRef] { if (settingsRef) settingsRef->SetActive(true); });
  close->onClick.AddListener([settingsRef, mu] {
    if (settingsRef) settingsRef->SetActive(false);
    // Runs on every close of the settings, after the panel has been hidden.
    if (mu) mu->ShowAds();
  });
  menu->ButtonLangEn->onClick.AddListener([mu] { if (mu) mu->LanguageGame(0); });
  menu->ButtonLangRu->onClick.AddListener([mu] { if (mu) mu->LanguageGame(1); });
  // Here 0 means shadows on and 1 means shadows off, the reverse of the usual flag.
  menu->ButtonShadowOn->onClick.AddListener([mu] { if (mu) mu->ChangeShadow(0); });
  menu->ButtonShadowOff->onClick.AddListener([mu] { if (mu) mu->ChangeShadow(1); });
  // The new value is dropped, since the handlers take no argument; MenuUI has to read its own
  // slider fields, which are therefore assigned before these listeners are added.
  menu->SliderDistRendering->onValueChanged.AddListener([mu](float) { if (mu) mu->SliderRendering(); });
  menu->SliderVolume->onValueChanged.AddListener([mu](float) { if (mu) mu->SoundVolumeGame(); });

  // Loading panel (shown by the network manager when a game starts).
  GameObject* load = ui::CreatePanel(w, "PanelLoadScene", canvas);
  load->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.85f);
  m.textLoad = ui::Label(w, "textLoad", load, "", 32, ui::kCenter, Vec2(400, 60), Vec2(0));
  m.textLoad->alignment = engine::Text::Align::MiddleCenter;
  load->SetActive(false);
  menu->PanelLoadScene = load;

  // The consent dialog goes last, so it is drawn over everything.
  engine::Ref<GDPRPolicy> gdpr(Consent(w, canvas, m));
  // Wired here and not beside the other settings buttons because the GDPRPolicy it opens is
  // created only by the call above.
  privacy->onClick.AddListener([gdpr] { if (gdpr) gdpr->EnablePanel(); });
}

}  // namespace game
