/*
 * Holds a form-body parser to its contract: a good body comes back as percent-decoded fields in
 * the order sent, and a malformed one is refused as a whole with a reason. A separate UTF-8 check
 * is tried directly on whole, cut and out-of-range sequences.
 */
#include "apps/web-service/form_body.h"

#include <gtest/gtest.h>

namespace {

using websvc::FormFields;
using websvc::FormLimits;
using websvc::ParseForm;

TEST(FormBody, DecodesFieldsInOrder) {
  FormFields f;
  ASSERT_TRUE(ParseForm("command=%D1%81heckInternetConnect&curOnline=12&x=a+b%26c&empty=", FormLimits{}, &f, nullptr));
  ASSERT_EQ(f.all().size(), 4u);
  EXPECT_EQ(f.all()[0].second, "\xD1\x81heckInternetConnect");
  EXPECT_EQ(f.Value("curOnline"), "12");
  EXPECT_EQ(f.Value("x"), "a b&c");
  // A field sent empty and a field not sent differ here: Get gives a pointer for the first and
  // null for the second.
  EXPECT_NE(f.Get("empty"), nullptr);
  EXPECT_EQ(f.Get("missing"), nullptr);
}

TEST(FormBody, RefusesEveryMalformedForm) {
  // Low limits let short bodies break them: four fields against 3, nine digits against 8. Decoded,
  // the other values fit, so another rule must refuse them.
  FormLimits limits;
  limits.maxFields = 3;
  limits.maxValueBytes = 8;
  const char* bad[] = {
      "a=1&",             // empty field
      "&a=1",             //
      "a=%4",             // cut escape
      "a=%zz",            // not hex
      "=1",               // no name
      "a=1&a=2",          // twice
      "a=1&b=2&c=3&d=4",  // too many
      "a=123456789",      // too long
      "a=%FF%FE",         // not UTF-8
      "a=%C0%AF",         // overlong
      "a=%ED%A0%80",      // surrogate
      "a=%00",            // control
      "a=x%0Ay",          //
  };
  for (const char* b : bad) {
    FormFields f;
    std::string why;
    EXPECT_FALSE(ParseForm(b, limits, &f, &why)) << b;
    EXPECT_FALSE(why.empty()) << b;
  }
}

TEST(FormBody, Utf8Checks) {
  EXPECT_TRUE(websvc::ValidUtf8("plain"));
  EXPECT_TRUE(websvc::ValidUtf8("\xD0\x9F\xD1\x80\xD0\xB8"));  // Привет's first letters
  EXPECT_TRUE(websvc::ValidUtf8("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(websvc::ValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_FALSE(websvc::ValidUtf8("\xE2\x82"));          // cut
  EXPECT_FALSE(websvc::ValidUtf8("\x80"));
}

}  // namespace
