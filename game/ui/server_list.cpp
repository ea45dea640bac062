/*
 * Turns server data into rows of a list and handles the choice of one. The container's children
 * are the list itself: no other record is kept, so an entry's index is its child position and the
 * count is the child count. A refill runs ClearServerEntries, then MakeServerEntry for each
 * server, then FitServerContainer, which can only place entries that already exist.
 * SelectServerEntry reads the address, port and version stored in the entry and passes them to the
 * ServerListTarget, then updates the menu and the highlights.
 */
#include "game/ui/server_list.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "game/ui/menu_ui.h"

namespace game {

namespace {

namespace ui = engine::ui;
using engine::Vec2;

const engine::Color kEntryColour{0.20f, 0.23f, 0.29f, 1};
const engine::Color kEntryChosenColour{0.26f, 0.42f, 0.62f, 1};
const engine::Color kFullColour{0.62f, 0.64f, 0.68f, 1};

// The label takes the share x0 to x1 of the entry's width, less 16 units. In an entry 500 wide,
// 0.60 to 0.80 spans 100 and the label gets 84, which keeps neighbouring columns apart.
engine::Text* EntryLabel(engine::World& w, const char* name, engine::GameObject* entry, float x0, float x1,
                         engine::Text::Align align) {
  engine::Text* t = ui::CreateText(w, name, entry, "", 18);
  engine::RectTransform* r = ui::Rect(t->gameObject());
  r->anchorMin = Vec2(x0, 0);
  r->anchorMax = Vec2(x1, 1);
  r->sizeDelta = Vec2(-16, 0);
  r->anchoredPosition = Vec2(0);
  t->alignment = align;
  t->wrap = false;
  t->richText = false;  // a server's name is shown as it is spelled, never as markup
  t->color = engine::kColorWhite;
  return t;
}

// Length of the valid UTF-8 sequence starting at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length: 0xC3 is 110xxxxx, so 2. A stray continuation byte
  // such as 0x80 matches no pattern and gives 0. The size test on the next line must come before
  // the loop, which would otherwise read past the end of a cut-off sequence.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  }
  // Lead bytes 0xC0 and 0xC1 could only encode values below 0x80, which have a one-byte form.
  if (n == 2 && c < 0xC2) return 0;  // overlong
  return n;
}

}  // namespace

void ButtonServer::SetSelected(bool on) {
  selected = on;
  if (Background) Background->color = on ? kEntryChosenColour : kEntryColour;
}

ServerListTarget* FindServerListTarget(engine::World& world) {
  for (const auto& o : world.AllObjects()) {
    // A destroyed object can still be listed until its destruction is carried out, so it is passed
    // over. A matching name without the component does not end the search either.
    if (o->destroyPending() || o->name() != "NetMenager") continue;
    if (auto* t = o->GetComponent<ServerListTarget>()) return t;
  }
  return nullptr;
}

MenuUI* FindMenuUI(engine::World& world) {
  engine::GameObject* cam = world.MainCamera();
  return cam ? cam->GetComponent<MenuUI>() : nullptr;
}

// Works in two passes: the first copies whole characters up to maxBytes, the second strips tags.
// Tags therefore count towards the limit, and the result can be shorter than maxBytes even when
// the input was longer.
std::string CleanServerText(std::string_view text, size_t maxBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes));
  for (size_t i = 0; i < text.size();) {
    size_t n = Utf8Length(text, i);
    if (n == 0) {
      // Each invalid byte costs one '?' and the scan resumes at the very next byte, so a broken
      // sequence does not swallow a valid character after it.
      if (out.size() + 1 > maxBytes) break;
      out += '?';
      ++i;
      continue;
    }
    auto c = static_cast<unsigned char>(text[i]);
    bool control = n == 1 && (c < 0x20 || c == 0x7F);
    if (!control) {
      // Stops before a character that would not fit whole: with 63 of 64 bytes used, a two-byte
      // character ends the text at 63.
      if (out.size() + n > maxBytes) break;
      out.append(text.substr(i, n));
    }
    i += n;
  }
  // Removing one tag can join the pieces around it into another; strip until nothing is left.
  for (int round = 0; round < 64; ++round) {
    std::string stripped = engine::StripRichText(out);
    if (stripped == out) break;
    out = std::move(stripped);
  }
  return out;
}

ButtonServer* BuildServerEntry(engine::World& w, engine::GameObject* container) {
  engine::Image* back = ui::CreateImage(w, "ButtonSelectServer", container);
  engine::GameObject* o = back->gameObject();
  engine::RectTransform* r = ui::Rect(o);
  r->anchorMin = Vec2(0, 0);
  r->anchorMax = Vec2(1, 0);
  r->pivot = Vec2(0.5f, 0);
  r->sizeDelta = Vec2(0, kEntryHeight);
  back->color = kEntryColour;
  auto* button = o->AddComponent<engine::Button>();
  button->targetGraphic = back;
  auto* entry = o->AddComponent<ButtonServer>();
  entry->Background = back;
  entry->TextNameServer = EntryLabel(w, "TextNameServer", o, 0.0f, 0.60f, engine::Text::Align::MiddleLeft);
  entry->TextPlayerServer = EntryLabel(w, "TextPlayerServer", o, 0.60f, 0.80f, engine::Text::Align::MiddleCenter);
  entry->TextVersionServer = EntryLabel(w, "TextVersionServer", o, 0.80f, 1.0f, engine::Text::Align::MiddleRight);
  return entry;
}

ButtonServer* MakeServerEntry(engine::World& world, engine::GameObject* container, const ServerEntryTemplate& tmpl,
                              int index, const ServerEntryValues& v, std::function<void()> onClick) {
  if (!container) return nullptr;
  // A caller's template replaces the built-in layout. Since it may leave out labels or the button,
  // each of those is tested before use below.
  ButtonServer* e = tmpl ? tmpl(world, container) : BuildServerEntry(world, container);
  if (!e) return nullptr;
  engine::GameObject* o = e->gameObject();
  // Copies are told apart by number, so a script can press "ButtonSelectServer_0".
  o->SetName("ButtonSelectServer_" + std::to_string(index));
  o->transform().SetLocalScale(engine::Vec3(1));
  e->ipServer = CleanServerText(v.address);
  e->portServer = v.port;
  // Both counts must be stored before the labels are coloured, because HasRoom reads them: 8 of 8
  // is full and greyed, 7 of 8 is not.
  e->curentPlayer = v.currentPlayers;
  e->maxPlayer = v.playerLimit;
  e->ActualBuildVersion = CleanServerText(v.buildVersion);
  if (e->TextNameServer) e->TextNameServer->text = CleanServerText(v.name);
  if (e->TextPlayerServer) {
    e->TextPlayerServer->text = std::to_string(v.currentPlayers) + "/" + std::to_string(v.playerLimit);
    e->TextPlayerServer->color = e->HasRoom() ? engine::kColorWhite : kFullColour;
  }
  if (e->TextVersionServer) e->TextVersionServer->text = e->ActualBuildVersion;
  if (e->TextNameServer && !e->HasRoom()) e->TextNameServer->color = kFullColour;
  e->SetSelected(false);
  if (auto* b = o->GetComponent<engine::Button>()) {
    // Listeners that came with the template's entry are dropped, so one press runs just this
    // entry's onClick.
    b->onClick.RemoveAllListeners();
    if (onClick) b->onClick.AddListener(std::move(onClick));
  }
  return e;
}

void ClearServerEntries(engine::GameObject* container) {
  if (!container) return;
  engine::World& w = container->world();
  engine::Transform& t = container->transform();
  // Destroy takes effect only at the end of the frame, so detaching is what shrinks childCount and
  // ends this loop. Hiding the child first keeps it from being drawn in the meantime.
  while (t.childCount() > 0) {
    engine::GameObject* child = t.GetChild(t.childCount() - 1)->gameObject();
    child->SetActive(false);
    child->transform().SetParent(nullptr, false);
    w.Destroy(child);
  }
}

ButtonServer* ServerEntryAt(engine::GameObject* container, int index) {
  if (!container || index < 0 || index >= container->transform().childCount()) return nullptr;
  return container->transform().GetChild(index)->gameObject()->GetComponent<ButtonServer>();
}

int ServerEntryCount(engine::GameObject* container) {
  return container ? container->transform().childCount() : 0;
}

// Places the entries by child order and sums their heights, adding the gap only between
// neighbours. Three entries of 44 with a gap of 5 sit at 0, 49 and 98, and the container becomes
// 142 high. An empty container gets height 0.
void FitServerContainer(engine::GameObject* container) {
  if (!container) return;
  float y = 0;
  engine::Transform& t = container->transform();
  for (int i = 0; i < t.childCount(); ++i) {
    engine::RectTransform* r = ui::Rect(t.GetChild(i)->gameObject());
    // Stacked from the top: top-anchored, full width, each below the one before.
    r->anchorMin = Vec2(0, 0);
    r->anchorMax = Vec2(1, 0);
    r->pivot = Vec2(0.5f, 0);
    r->anchoredPosition = Vec2(0, y);
    y += r->sizeDelta.y + (i + 1 < t.childCount() ? kEntryGap : 0);
  }
  engine::RectTransform* c = ui::Rect(container);
  c->SetSize(Vec2(c->size().x, y));
}

bool SelectServerEntry(engine::World& world, engine::GameObject* container, int index) {
  ButtonServer* e = ServerEntryAt(container, index);
  if (!e) return false;
  MenuUI* menu = FindMenuUI(world);
  // A full entry returns before ChooseServer, so the target keeps whatever server it was given
  // earlier and the highlight stays where it was.
  if (!e->HasRoom()) {
    if (menu && menu->ButtonStartGame) menu->ButtonStartGame->gameObject()->SetActive(false);
    return false;
  }
  if (ServerListTarget* target = FindServerListTarget(world)) {
    target->ChooseServer(e->ipServer, e->portServer, e->ActualBuildVersion);
  }
  if (menu) {
    if (menu->TextServerAddresAndPort && e->TextNameServer) {
      // The label's text has already been through CleanServerText; turning richText off here also
      // keeps it plain in the menu's own label.
      menu->TextServerAddresAndPort->text = e->TextNameServer->text;
      menu->TextServerAddresAndPort->richText = false;
    }
    if (menu->ButtonStartGame) menu->ButtonStartGame->gameObject()->SetActive(true);
  }
  // Walks all entries so that the previous choice loses its highlight in the same pass that sets
  // the new one.
  for (int i = 0; i < ServerEntryCount(container); ++i) {
    if (ButtonServer* other = ServerEntryAt(container, i)) other->SetSelected(other == e);
  }
  return true;
}

void ShowUpdateNotice(MenuUI& menu, std::string_view serverVersion, std::string_view appVersion) {
  if (menu.TextUpdateInfo) {
    // For server version 1.3 and app version 1.2 the suffix is " 1.3 (1.2)". Searching for it in
    // the text makes a repeat call harmless, while a different server version is appended as well.
    std::string suffix = " " + CleanServerText(serverVersion) + " (" + std::string(appVersion) + ")";
    std::string& text = menu.TextUpdateInfo->text;
    if (text.find(suffix) == std::string::npos) text += suffix;
  }
  if (menu.PanelUpdateGame) menu.PanelUpdateGame->SetActive(true);
}

}  // namespace game
