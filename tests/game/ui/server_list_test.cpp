// The menu's server list as both list clients fill it: entries, their labels, the container's
// height, choosing an entry and the update notice, in the real "Menu" scene.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "game/ui/menu_ui.h"
#include "game/ui/server_list.h"
#include "tests/game/ui/interface_fixture.h"

namespace game::test {
namespace {

// The network manager as the lists see it: it records the chosen server.
class ChoiceRecorder : public engine::Component, public ServerListTarget {
 public:
  std::string address, version;
  // Counting the calls tells a refused choice from a repeated one, which the copied address and
  // port alone could not.
  int port = 0, choices = 0;
  void ChooseServer(const std::string& a, int p, const std::string& v) override {
    address = a;
    port = p;
    version = v;
    ++choices;
  }
  // These answers describe a plain client that neither hosts nor serves, so the port and player
  // numbers are only fillers.
  bool IsDedicatedServer() const override { return false; }
  bool IsHosting() const override { return false; }
  int HostPort() const override { return 0; }
  int CurrentPlayers() const override { return 0; }
  int PlayerLimit() const override { return 0; }
};

// A loaded menu with a recorder in it and the list's container at hand. Nothing here hands the
// recorder to the list code; choices reach it through the world.
struct ListWorld {
  ListWorld() {
    t.LoadMenu();
    recorder = t.world.CreateObject("NetMenager")->AddComponent<ChoiceRecorder>();
    for (const auto& o : t.world.AllObjects()) {
      // If no object has this name the pointer stays null, which the first test asserts before it
      // uses the list.
      if (o->name() == "ScrollServer") container = o.get();
    }
    menu = FindMenuUI(t.world);
  }
  // Follows the order a refresh needs: clear, create, fit, then one frame. Clearing first makes a
  // second call replace the list instead of adding to it.
  void Fill(const std::vector<ServerEntryValues>& servers) {
    ClearServerEntries(container);
    for (size_t i = 0; i < servers.size(); ++i) {
      // The index serves as the entry's id, appears in its button name (ButtonSelectServer_1) and
      // is what the click passes on.
      int id = static_cast<int>(i);
      // The id is captured by value, as the loop variable is gone by the time a button is pressed;
      // `this` must outlive the entries.
      MakeServerEntry(t.world, container, BuildServerEntry, id, servers[i],
                      [this, id] { SelectServerEntry(t.world, container, id); });
    }
    // Comes after the loop because the height depends on how many entries there are.
    FitServerContainer(container);
    t.Step();
  }
  // Asks for the button's own switch, so the answer does not depend on whether the panels around
  // it are open.
  bool StartShown() const { return menu->ButtonStartGame->gameObject()->activeSelf(); }

  // Owns the scene; the pointers below refer into it and are valid only while it lives.
  InterfaceWorld t;
  ChoiceRecorder* recorder = nullptr;
  engine::GameObject* container = nullptr;
  MenuUI* menu = nullptr;
};

// The middle host is full at 3 of 3 and the others have room. Names, addresses and ports all
// differ, so a mixed-up entry shows at once.
const std::vector<ServerEntryValues> kThree = {
    {"Downtown", "127.0.0.2", 23, 12, 50, "1.0"},
    {"Harbour", "127.0.0.3", 24, 3, 3, "1.1"},
    {"Hills", "127.0.0.4", 25, 0, 50, "1.0"},
};

TEST(ServerList, EntriesShowNamePlayersAndVersionStackedInAContainerOfTheirHeight) {
  ListWorld l;
  ASSERT_NE(l.container, nullptr);
  l.Fill(kThree);
  ASSERT_EQ(ServerEntryCount(l.container), 3);
  ButtonServer* second = ServerEntryAt(l.container, 1);
  EXPECT_EQ(second->gameObject()->name(), "ButtonSelectServer_1");
  EXPECT_EQ(second->TextNameServer->text, "Harbour");
  EXPECT_EQ(second->TextPlayerServer->text, "3/3");
  EXPECT_EQ(second->TextVersionServer->text, "1.1");
  EXPECT_EQ(second->ipServer, "127.0.0.3");
  EXPECT_EQ(second->portServer, 24);
  EXPECT_FALSE(second->HasRoom());
  EXPECT_TRUE(ServerEntryAt(l.container, 0)->HasRoom());
  // Gaps lie only between entries, so three entries need two of them.
  EXPECT_FLOAT_EQ(engine::ui::Rect(l.container)->size().y, 3 * kEntryHeight + 2 * kEntryGap);
  // Entries sit one below the other.
  float y0 = engine::ui::Rect(ServerEntryAt(l.container, 0)->gameObject())->canvasRect().y;
  float y2 = engine::ui::Rect(ServerEntryAt(l.container, 2)->gameObject())->canvasRect().y;
  // From the first entry to the third is two steps of one height plus one gap. The positive
  // difference also shows that canvasRect's y grows downward.
  EXPECT_FLOAT_EQ(y2 - y0, 2 * (kEntryHeight + kEntryGap));
}

TEST(ServerList, ARefilledListCountsFromZeroInTheSameFrame) {
  ListWorld l;
  l.Fill(kThree);
  ClearServerEntries(l.container);
  // No frame has run since the clearing, so the old entries must stop counting at once and not
  // only when a frame ends.
  EXPECT_EQ(ServerEntryCount(l.container), 0);
  // The empty callback is enough here because this entry is never pressed.
  MakeServerEntry(l.t.world, l.container, BuildServerEntry, 0, kThree[2], {});
  FitServerContainer(l.container);
  EXPECT_EQ(ServerEntryAt(l.container, 0)->TextNameServer->text, "Hills");
  // A single entry has no gap, so the container is exactly one entry high.
  EXPECT_FLOAT_EQ(engine::ui::Rect(l.container)->size().y, kEntryHeight);
  l.t.Step();
  // Running the frame must not take the new entry away along with the cleared ones.
  EXPECT_EQ(ServerEntryCount(l.container), 1);
}

// Walks through three presses: an entry with room, a full one, then another with room. The full
// one must leave the earlier choice intact, and the last must move the highlight so that only its
// own entry carries it.
TEST(ServerList, AnEntryWithRoomIsChosenAndHighlightedAFullOneOnlyHidesStart) {
  ListWorld l;
  l.Fill(kThree);
  EXPECT_FALSE(l.StartShown());
  ASSERT_TRUE(l.t.events().Press("ButtonSelectServer_0"));
  EXPECT_EQ(l.recorder->address, "127.0.0.2");
  EXPECT_EQ(l.recorder->port, 23);
  EXPECT_EQ(l.recorder->version, "1.0");
  EXPECT_EQ(l.menu->TextServerAddresAndPort->text, "Downtown");
  EXPECT_TRUE(l.StartShown());
  EXPECT_TRUE(ServerEntryAt(l.container, 0)->selected);

  // The full host: start hidden, the choice and its highlight stay as they were.
  ASSERT_TRUE(l.t.events().Press("ButtonSelectServer_1"));
  EXPECT_FALSE(l.StartShown());
  // Still 1: the press on the full host never reached ChooseServer.
  EXPECT_EQ(l.recorder->choices, 1);
  EXPECT_EQ(l.menu->TextServerAddresAndPort->text, "Downtown");
  EXPECT_TRUE(ServerEntryAt(l.container, 0)->selected);
  EXPECT_FALSE(ServerEntryAt(l.container, 1)->selected);

  ASSERT_TRUE(l.t.events().Press("ButtonSelectServer_2"));
  EXPECT_TRUE(l.StartShown());
  EXPECT_EQ(l.recorder->port, 25);
  EXPECT_FALSE(ServerEntryAt(l.container, 0)->selected);
  EXPECT_TRUE(ServerEntryAt(l.container, 2)->selected);
}

// Known tags and control characters vanish, while an unknown tag stays as text. Each invalid byte
// becomes one question mark, so two bad bytes give two and a lone lead byte at the end gives one.
// Valid UTF-8 passes unchanged.
TEST(ServerList, NetworkTextIsShownPlain) {
  struct Case {
    std::string in, shown;
  } cases[] = {
      {"<color=red>Red</color> server", "Red server"},
      {"<b><i>x</i></b>", "x"},
      // Stripping once would leave a tag made of the pieces around the removed one.
      {"<<b></b>color=red>fake</color>", "fake"},
      {"line\nbreak\ttab\x01\x7f", "linebreaktab"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"bad\xff\xfe", "bad??"},
      {"trunc\xc3", "trunc?"},
      {"<unknown>", "<unknown>"},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanServerText(c.in), c.shown) << c.in;
  // Cut to the limit on a character boundary: two-byte letters never split.
  std::string longName;
  // One hundred letters of two bytes each make 200 bytes, more than the limit.
  for (int i = 0; i < 100; ++i) longName += "\xd0\xaf";
  std::string cut = CleanServerText(longName);
  EXPECT_EQ(cut.size(), kMaxServerText);
  // The limit counts bytes: "abc" takes 3 and two letters take 4, giving 7. A third letter would
  // need 9, so the result stays one byte short of 8.
  EXPECT_EQ(CleanServerText("abc" + longName, 8), "abc\xd0\xaf\xd0\xaf");
}

TEST(ServerList, MarkupInANameNeverReachesTheLabels) {
  ListWorld l;
  // The name mixes a closed tag, a line break and a tag that is never closed; the address and
  // version carry markup too, so the cleaning has to cover each text field.
  l.Fill({{"<color=red>Evil</color>\n<size=90>", "127.0.0.2<b>", 23, 0, 50, "<i>9.9</i>"}});
  ButtonServer* e = ServerEntryAt(l.container, 0);
  EXPECT_EQ(e->TextNameServer->text, "Evil");
  EXPECT_EQ(e->ipServer, "127.0.0.2");
  EXPECT_EQ(e->TextVersionServer->text, "9.9");
  ASSERT_TRUE(l.t.events().Press("ButtonSelectServer_0"));
  // The chosen server's label is a second place where the name appears, filled by the click and
  // not by the entry's creation.
  EXPECT_EQ(l.menu->TextServerAddresAndPort->plainText(), "Evil");
}

TEST(ServerList, TheUpdateNoticeIsAppendedOnce) {
  ListWorld l;
  // Read from the scene, so the test does not depend on the wording of the notice.
  std::string base = l.menu->TextUpdateInfo->text;
  ShowUpdateNotice(*l.menu, "1.5", "1.4");
  // The same notice again must not append the versions a second time.
  ShowUpdateNotice(*l.menu, "1.5", "1.4");
  EXPECT_EQ(l.menu->TextUpdateInfo->text, base + " 1.5 (1.4)");
  EXPECT_TRUE(l.menu->PanelUpdateGame->activeSelf());
}

}  // namespace
}  // namespace game::test
