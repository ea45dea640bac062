/*
 * Checks the text tables behind LocalizationPackage: that English and Russian cover the same keys,
 * how a lookup fails, and which language codes are accepted.
 */
#include "engine/i18n/localization_package.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

using engine::i18n::LocalizationPackage;

TEST(Localization, BothTablesHaveTheSameKeysAndNoEmptyTexts) {
  LocalizationPackage en, ru;
  ASSERT_TRUE(en.SetLanguage("en"));
  ASSERT_TRUE(ru.SetLanguage("ru"));
  for (auto& [k, v] : en.table()) {
    EXPECT_TRUE(ru.Has(k)) << "ru lacks " << k;
    EXPECT_FALSE(v.empty()) << k;
  }
  // The second pass is needed because the first cannot see keys that only the Russian table has.
  for (auto& [k, v] : ru.table()) {
    EXPECT_TRUE(en.Has(k)) << "en lacks " << k;
    EXPECT_FALSE(v.empty()) << k;
  }
  EXPECT_EQ(en.Get("textBuy"), "Buy");
  EXPECT_EQ(ru.Get("textBuy"), "Купить");
}

TEST(Localization, MissingKeyShowsAMarkerAndIsLoggedOnce) {
  LocalizationPackage p;
  ASSERT_TRUE(p.SetLanguage("en"));
  engine::log::Capture cap;
  EXPECT_EQ(p.Get("textNoSuchKey"), "#textNoSuchKey#");
  EXPECT_EQ(p.Get("textNoSuchKey"), "#textNoSuchKey#");
  // Both lookups return the marker, but only the first may write to the log.
  EXPECT_EQ(cap.Count("textNoSuchKey"), 1);
}

TEST(Localization, BadCodesKeepTheCurrentLanguage) {
  LocalizationPackage p;
  ASSERT_TRUE(p.SetLanguage("ru"));
  // Codes must match exactly, including case, and ones shaped like paths are refused. A failed
  // call leaves the loaded language in place.
  for (const char* code : {"de", "../en", "", "EN", "en/../../x"}) {
    EXPECT_FALSE(p.SetLanguage(code)) << code;
    EXPECT_EQ(p.language(), "ru");
  }
}
