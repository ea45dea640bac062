#pragma once
// The body of a URL-encoded form post ("command=getUserCount&x=1"), parsed strictly: every name
// and value is percent-decoded ("+" is a space), must be valid UTF-8 without control characters,
// and stays within the limits; a name may appear once. Anything else refuses the whole form, so
// a handler only ever sees clean fields. Never throws.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace websvc {

struct FormLimits {
  size_t maxFields = 8;
  size_t maxNameBytes = 32;
  size_t maxValueBytes = 256;
};

class FormFields {
 public:
  // nullptr when the field is absent.
  const std::string* Get(std::string_view name) const;
  std::string Value(std::string_view name) const {  // "" when absent
    const std::string* v = Get(name);
    return v ? *v : std::string();
  }
  const std::vector<std::pair<std::string, std::string>>& all() const { return fields_; }

 private:
  friend bool ParseForm(std::string_view, const FormLimits&, FormFields*, std::string*);
  std::vector<std::pair<std::string, std::string>> fields_;
};

bool ParseForm(std::string_view body, const FormLimits& limits, FormFields* out, std::string* why);

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool ValidUtf8(std::string_view text);

}  // namespace websvc
