/*
 * Turns a form body into checked name and value pairs. ParseForm cuts the body at '&', splits each
 * piece at its first '=', has Decode undo the escapes within the size limits, and only then tests
 * UTF-8, control characters and duplicates. Testing after decoding matters, since an escape such
 * as %0A looks like plain text before it.
 */
#include "apps/web-service/form_body.h"

namespace websvc {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "a%2Bb+c" becomes "a+b c": a decoded plus stays a plus, as each input position is read once.
bool Decode(std::string_view in, size_t max, std::string* out) {
  out->clear();
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '+') {
      c = ' ';
    } else if (c == '%') {
      // Both digits must be present: "%4" is refused, "%41" gives "A".
      if (i + 2 >= in.size()) return false;
      int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // The limit counts decoded bytes, so "%41" uses one, not three.
    if (out->size() >= max) return false;
    *out += c;
  }
  return true;
}

bool NoControls(std::string_view s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

const std::string* FormFields::Get(std::string_view name) const {
  for (const auto& [k, v] : fields_) {
    if (k == name) return &v;
  }
  return nullptr;
}

bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len = 0;
    unsigned cp = 0;
    // Starting at C2 rules out C0 and C1, which could only begin overlong two-byte forms.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<size_t>(len) > s.size()) return false;
    for (int k = 1; k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Catches what the lead byte cannot show: E0 80 AF decodes to 0x2F, below 0x800, so it is an
    // overlong form.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += static_cast<size_t>(len);
  }
  return true;
}

// On failure the fields accepted so far stay in out, so use it only after a true result. A null
// why is allowed.
bool ParseForm(std::string_view body, const FormLimits& limits, FormFields* out, std::string* why) {
  auto fail = [why](const char* text) {
    if (why) *why = text;
    return false;
  };
  out->fields_.clear();
  if (body.empty()) return true;
  size_t start = 0;
  // The "<=" lets a trailing '&' through for one more round: "a=1&" ends with an empty piece and
  // is refused.
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(start, end - start);
    if (pair.empty()) return fail("empty field");
    if (out->fields_.size() >= limits.maxFields) return fail("too many fields");
    size_t eq = pair.find('=');
    std::string name, value;
    // Without '=' the whole piece is the name and the value stays empty.
    if (!Decode(pair.substr(0, eq), limits.maxNameBytes, &name) || name.empty()) return fail("bad field name");
    if (eq != std::string_view::npos && !Decode(pair.substr(eq + 1), limits.maxValueBytes, &value)) {
      return fail("bad or too long field value");
    }
    if (!ValidUtf8(name) || !ValidUtf8(value)) return fail("field is not UTF-8");
    if (!NoControls(name) || !NoControls(value)) return fail("control character in a field");
    if (out->Get(name)) return fail("field given twice");
    out->fields_.emplace_back(std::move(name), std::move(value));
    if (end == body.size()) break;
    start = end + 1;
  }
  return true;
}

}  // namespace websvc
