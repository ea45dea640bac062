// The catalogue file: the shipped one keeps the invariants the game relies on, and a file that
// breaks one is refused with a message naming the entry.
#include <gtest/gtest.h>

#include <map>

#include "game/foundation/weapon_catalogue.h"
#include "game/foundation/weapon_types.h"

namespace {

using game::WeaponSpec;

// Walks the shipped catalogue once, checking its numbering and value ranges, then compares the
// count per type with the enumerations.
TEST(WeaponCatalogue, ShippedFileHoldsEveryWeaponOfTheEnumerationsInOrder) {
  const std::vector<WeaponSpec>& all = game::GameWeaponCatalogue();
  ASSERT_EQ(all.size(), 24u);
  // Highest number seen so far per type. A missing key reads as 0, so the first weapon of a type
  // must be number 1.
  std::map<int, int> last;
  for (const WeaponSpec& w : all) {
    EXPECT_EQ(w.number, last[w.type] + 1) << w.name;
    last[w.type] = w.number;
    EXPECT_EQ(game::WeaponMemberName(w.type, w.number), w.name);
    // Type and number share a two-digit code, so number 10 of type 1 would read as type 2, number
    // 0.
    EXPECT_LE(w.number, 9);
    EXPECT_GT(w.damage, 0) << w.name;
    EXPECT_GT(w.price, 0) << w.name;
    EXPECT_GE(w.max_rounds_total, w.rounds_store) << w.name;
    if (w.type == static_cast<int>(game::WeaponType::Shotgun)) {
      EXPECT_GT(w.amount_rays, 1) << w.name;
      EXPECT_GT(w.scatter, 0) << w.name;
    } else {
      EXPECT_EQ(w.amount_rays, 1) << w.name;
    }
  }
  // Catches weapons missing at the end of a type, which the step-by-step numbering check above
  // can't notice.
  for (int t = 0; t < game::kWeaponTypeCount; ++t) EXPECT_EQ(last[t], game::WeaponCountOfType(t));
}

// Builds one valid entry. The extra text goes last, so it can add a key such as two_handed or
// repeat one such as amount_rays; the refusal cases rely on the repeated, later value taking
// effect.
std::string Entry(const std::string& type, const std::string& name, const std::string& extra = "") {
  return R"({"type": ")" + type + R"(", "name": ")" + name +
         R"(", "price": 100, "damage": 10, "fire_rate": 0.2, "time_reload": 1, "rounds_store": 10,
            "max_rounds_total": 100, "scatter": 0.02, "amount_rays": 1, "icon": "i", "sound_fire": "f",
            "sound_reload": "r")" + extra + "}";
}

// Joins the entries into a complete file, with a comma before each entry except the first.
std::string File(const std::vector<std::string>& entries) {
  std::string s = R"({"weapons": [)";
  for (size_t i = 0; i < entries.size(); ++i) s += (i ? "," : "") + entries[i];
  return s + "]}";
}

TEST(WeaponCatalogue, AValidFileParsesWithNumbersFromTheEnumeration) {
  std::string error;
  auto parsed = game::ParseWeaponCatalogue(
      File({Entry("Pistol", "Glock17"), Entry("Bazuka", "RPG7"), Entry("Pistol", "Colt_1911", R"(, "two_handed": true)")}),
      &error);
  ASSERT_TRUE(parsed) << error;
  ASSERT_EQ(parsed->size(), 3u);
  // Bazuka is type 4, and its numbering starts at 1 even though a pistol comes before it.
  EXPECT_EQ((*parsed)[1].type, 4);
  EXPECT_EQ((*parsed)[1].number, 1);
  // Colt_1911 gets number 2 although a launcher stands between the pistols: numbers run per type,
  // so types may be interleaved.
  EXPECT_EQ((*parsed)[2].number, 2);
  EXPECT_TRUE((*parsed)[2].two_handed);
}

// One refused file: a label for failure output, the file's text and a fragment the error message
// must contain.
struct BadCase {
  const char* what;
  std::string text;
  const char* inMessage;
};

TEST(WeaponCatalogue, FilesThatBreakAnInvariantAreRefused) {
  // Most rows change one thing in an otherwise valid entry. In the gap row, ColtPython follows
  // Glock17 where number 2 is due, so the message names the expected number.
  const BadCase cases[] = {
      {"not JSON", "{\"weapons\": [", "not valid JSON"},
      {"no list", R"({"guns": []})", "\"weapons\" array"},
      {"gap", File({Entry("Pistol", "Glock17"), Entry("Pistol", "ColtPython")}), "expected number 2"},
      {"out of order", File({Entry("TommyGun", "Tec9")}), "expected number 1"},
      {"repeat", File({Entry("Pistol", "Glock17"), Entry("Pistol", "Glock17")}), "expected number 2"},
      {"unknown weapon", File({Entry("Pistol", "Luger")}), "no such weapon"},
      {"weapon of another type", File({Entry("Pistol", "MP5")}), "no such weapon"},
      {"unknown type", File({Entry("Laser", "Glock17")}), "unknown type"},
      {"zero rays", File({Entry("Pistol", "Glock17", R"(, "amount_rays": 0)")}), "amount_rays"},
      {"zero fire rate", File({Entry("Pistol", "Glock17", R"(, "fire_rate": 0)")}), "fire_rate"},
      {"empty magazine", File({Entry("Pistol", "Glock17", R"(, "rounds_store": 0)")}), "rounds_store"},
      {"text damage", File({Entry("Pistol", "Glock17", R"(, "damage": "lots")")}), "damage"},
      {"bad colour", File({Entry("Pistol", "Glock17", R"(, "color": [1, 2])")}), "color"},
      {"entry not an object", R"({"weapons": [3]})", "not an object"},
  };
  for (const BadCase& c : cases) {
    std::string error;
    EXPECT_FALSE(game::ParseWeaponCatalogue(c.text, &error)) << c.what;
    // Checking the message as well shows that the file was refused for the intended reason and not
    // by some other check.
    EXPECT_NE(error.find(c.inMessage), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
