// The developers' panel as the real program shows it: in the offline game it opens and makes a
// car for the player; a joined client never shows it.
#include <gtest/gtest.h>

#include "game_session.h"

namespace itest {
namespace {

// Drives the developers' panel through button and dropdown steps, first in an offline game and
// then in a client joined to a server. ObjectIn looks an object up by name in a dump, and the
// checks read its active flag before and after the presses. The offline half proves that the steps
// work, which gives the refused press in the online half its meaning.
json ObjectIn(const json& dump, const std::string& name) {
  for (const json& o : dump.value("objects", json::array())) {
    if (o.value("name", "") == name) return o;
  }
  return nullptr;
}

TEST(TestPanel, OfflineItMakesTheChosenCarAndAJoinedClientNeverShowsIt) {
  GameSession s;
  pid_t offline = s.StartOffline("Red",
                                 {s.DumpStep(2.5, "red-closed"), At(3, {{"press", "ButtonShowPanelTestGame"}}),
                                  At(3.5, {{"select", "DropdownCar"}, {"index", 2}}), At(4, {{"press", "ButtonCreateCar"}}),
                                  s.DumpStep(6, "red-car")},
                                 6.5);
  ASSERT_TRUE(s.WaitAll(30));
  ASSERT_EQ(s.ExitCode(offline), 0) << s.Log(offline);
  json closed = s.Dump("red-closed");
  EXPECT_TRUE(ObjectIn(closed, "ButtonShowPanelTestGame").value("active", false)) << "offline: the show-button";
  // The fallback is true here, so a panel without the flag fails rather than passing as closed.
  EXPECT_FALSE(ObjectIn(closed, "PanelTestGame").value("active", true));
  json made = s.Dump("red-car");
  ASSERT_EQ(made["vehicles"].size(), 1u) << made["vehicles"];
  // The dropdown index chosen in the script, 2, returns as the number in the template name.
  EXPECT_EQ(made["vehicles"][0]["template"], "PrefCar/Car_2");
  EXPECT_TRUE(ObjectIn(made, "PanelTestGame").value("active", false));

  GameSession online;
  online.StartServer(8, {online.DumpStep(5, "server")});
  // The same press as offline, but here it must fail without stopping the script: the dump at 5 is
  // still written and the client still exits with 0.
  pid_t blue = online.StartClient("Blue", {At(3, {{"press", "ButtonShowPanelTestGame"}}), online.DumpStep(5, "blue")}, 6);
  ASSERT_TRUE(online.WaitAll(30));
  ASSERT_EQ(online.ExitCode(blue), 0) << online.Log(blue);
  for (const char* name : {"blue", "server"}) {
    json d = online.Dump(name);
    ASSERT_TRUE(d.is_object()) << name;
    for (const char* part : {"ButtonShowPanelTestGame", "ButtonHidePanelTestGame", "PanelTestGame"}) {
      EXPECT_FALSE(ObjectIn(d, part).value("active", false)) << name << ": " << part;
    }
  }
  EXPECT_NE(online.Log(blue).find("(press) could not be carried out"), std::string::npos) << "nothing to press";
}

}  // namespace
}  // namespace itest
