// Rich-text colour tags: what the chat writes must come out as the right runs, and nothing a
// player types may break the parser.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/color.h"
#include "engine/ui/rich_text.h"

using namespace engine;

TEST(RichText, OwnChatLineSplitsIntoAYellowNameAndPlainText) {
  auto runs = ParseRichText("<color=yellow> Red: </color>hello");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, " Red: ");
  ASSERT_TRUE(runs[0].color.has_value());
  EXPECT_EQ(*runs[0].color, Color(1, 1, 0, 1));
  EXPECT_EQ(runs[1].text, "hello");
  EXPECT_FALSE(runs[1].color.has_value());
  EXPECT_EQ(StripRichText("<color=yellow> Red: </color>hello"), " Red: hello");
}

TEST(RichText, HexColoursNestingAndStyles) {
  auto runs = ParseRichText("a<color=#FF000080>b<b>c</b></color><size=20>d</size>");
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[1].text, "b");
  EXPECT_NEAR(runs[1].color->a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(runs[2].text, "c");
  EXPECT_TRUE(runs[2].bold);
  EXPECT_TRUE(runs[2].color.has_value());
  EXPECT_EQ(runs[3].text, "d");
  EXPECT_EQ(runs[3].size, 20.0f);
  EXPECT_FALSE(runs[3].color.has_value());
}

TEST(RichText, MalformedMarkupStaysLiteral) {
  struct Case {
    const char* in;
    const char* shown;
  } cases[] = {
      {"<color=yellow", "<color=yellow"},            // no closing bracket
      {"a < b > c", "a < b > c"},                     // unknown tag
      {"</color>x", "</color>x"},                     // stray closing tag
      {"<color=nope>x</color>", "<color=nope>x</color>"},  // bad colour, so its closer is stray too
      {"<color=#12345>x", "<color=#12345>x"},         // wrong hex length
      {"<b>x</i></b>", "x</i>"},                      // mismatched closer kept
      {"<<b>x", "<x"},                                // '<' before a tag
      {"<size=-3>x", "<size=-3>x"},
      {"<color=red>unclosed", "unclosed"},            // open to the end
      {"", ""},
      {"<>", "<>"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripRichText(c.in), c.shown) << c.in;
}

TEST(RichText, ArbitraryBytesNeverCrash) {
  std::string s;
  uint32_t x = 12345;
  for (int i = 0; i < 2000; ++i) {
    x = x * 1103515245u + 12345u;
    const char alphabet[] = "<>/=#colrbisze0F \xd0\xaf";
    s.push_back(alphabet[(x >> 16) % (sizeof alphabet - 1)]);
    (void)ParseRichText(s.substr(i / 2));
  }
  SUCCEED();
}

TEST(Color, ParsesNamesAndHexForms) {
  EXPECT_EQ(ParseColor("red"), Color(1, 0, 0, 1));
  EXPECT_EQ(ParseColor("YELLOW"), Color(1, 1, 0, 1));
  EXPECT_EQ(ParseColor("#00FF00"), Color(0, 1, 0, 1));
  EXPECT_EQ(ParseColor("#f00"), Color(1, 0, 0, 1));
  EXPECT_EQ(ParseColor("#0000FF00"), Color(0, 0, 1, 0));
  EXPECT_FALSE(ParseColor("#GG0000").has_value());
  EXPECT_FALSE(ParseColor("").has_value());
  EXPECT_FALSE(ParseColor("#").has_value());
  EXPECT_EQ(ColorToHex(Color(1, 1, 0, 1)), "#FFFF00FF");
}
