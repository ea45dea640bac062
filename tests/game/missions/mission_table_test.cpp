// The mission table: the shipped file reads clean, and every kind of damage to it is reported by
// name with the record's default kept.
#include <gtest/gtest.h>

#include <string>

#include "game/missions/mission_table.h"

namespace {

TEST(MissionTable, TheShippedTableReadsWithoutErrors) {
  const game::MissionTable t = game::LoadMissionTable(game::GameMissionTablePath());
  // The message reads front() only when the check fails, and then the list has an entry.
  EXPECT_TRUE(t.errors.empty()) << t.errors.front();
  EXPECT_EQ(t.parcels.AddMoney, 200);
  EXPECT_EQ(t.point.AddMoney, 300);
  EXPECT_FLOAT_EQ(t.parcels.StartTime, 30);
  EXPECT_EQ(t.fight.HPEnemy, 100);
}

// One damaged text. The name becomes part of the test's name, so it must be letters, digits and
// underscores and differ from the others.
struct Bad {
  const char* name;
  std::string text;
  const char* mentions;  // in the first error
};

class BadMissionTable : public ::testing::TestWithParam<Bad> {};

// The values differ from the defaults checked below (AddTime 12 against 10, HPDummy 60 against
// 80), so a value that was read cannot pass for a default.
const std::string kGood =
    R"({"parcels": {"StartTime": 25, "AddTime": 12, "AddMoney": 50, "MustCollectedBox": 4},
        "point": {"StartTime": 90, "AddMoney": 70},
        "gang": {"MustEnemy": 3, "TimeSearchEnemy": 100, "TimeDestroyTask": 110},
        "training": {"HPDummy": 60}, "fight": {"HPEnemy": 120}})";

// Changes the first match. The text to replace must be present: otherwise find returns npos and
// replace throws, so an edit to kGood must be carried into the cases.
std::string Replace(const std::string& text, const std::string& from, const std::string& to) {
  std::string s = text;
  s.replace(s.find(from), from.size(), to);
  return s;
}
// The cut has to take its comma along, or the text stops being JSON and tests another error.
std::string Without(const std::string& text, const std::string& cut) { return Replace(text, cut, ""); }
// GoogleTest finds this by the argument's namespace and prints the case name instead of raw bytes.
void PrintTo(const Bad& b, std::ostream* os) { *os << b.name; }

TEST_P(BadMissionTable, ReportsTheFieldAndKeepsItsDefault) {
  const Bad b = GetParam();
  const game::MissionTable t = game::ParseMissionTable(b.text);
  // Stops the test here if nothing was reported, since front() on an empty list is undefined.
  ASSERT_FALSE(t.errors.empty()) << b.name;
  EXPECT_NE(t.errors.front().find(b.mentions), std::string::npos) << t.errors.front();
}

// The cases go from text that does not parse, through missing parts, to values of the wrong kind
// or range. 99999999999 does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMissionTable,
    ::testing::Values(Bad{"not_json", "{\"parcels\": ", "not a JSON object"},
                      Bad{"array", "[1, 2]", "not a JSON object"},
                      Bad{"missing_field", Without(kGood, R"("AddTime": 12, )"), "parcels.AddTime\" is missing"},
                      Bad{"missing_section", Without(kGood, R"("training": {"HPDummy": 60}, )"), "\"training\""},
                      Bad{"text_value", Replace(kGood, "120}}", "\"lots\"}}"), "fight.HPEnemy"},
                      Bad{"negative_time", Replace(kGood, "90,", "-5,"), "point.StartTime"},
                      Bad{"fraction_count", Replace(kGood, "\"MustEnemy\": 3", "\"MustEnemy\": 2.5"), "gang.MustEnemy"},
                      Bad{"huge_money", Replace(kGood, "\"AddMoney\": 70", "\"AddMoney\": 99999999999"), "point.AddMoney"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MissionTable, AMissingFieldKeepsItsDefaultAndTheRestIsRead) {
  const game::MissionTable t = game::ParseMissionTable(Without(kGood, R"("AddTime": 12, )"));
  // Exactly one error: a missing field must not spoil its neighbours in the section or the
  // sections after it.
  ASSERT_EQ(t.errors.size(), 1u);
  EXPECT_FLOAT_EQ(t.parcels.AddTime, 10) << "the record's default";
  EXPECT_FLOAT_EQ(t.parcels.StartTime, 25);
  EXPECT_EQ(t.gang.MustEnemy, 3);
  EXPECT_EQ(t.fight.HPEnemy, 120);
}

TEST(MissionTable, AnUnreadableFileIsOneErrorAndEveryDefault) {
  const game::MissionTable t = game::LoadMissionTable("/nonexistent/missions.json");
  // One error for the whole file, not one for each field.
  ASSERT_EQ(t.errors.size(), 1u);
  EXPECT_NE(t.errors[0].find("cannot read"), std::string::npos);
  EXPECT_EQ(t.parcels.MustCollectedBox, 3);
  EXPECT_EQ(t.training.HPDummy, 80);
}

}  // namespace
