#pragma once
// Command-line numbers for the load tools: a value must be a whole number (or a decimal where the
// option takes one) inside the option's range, else the tool stops with a message that names the
// option, the range and what it was given. No silent clamping: a typo must not run a different
// load than the one asked for.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace loadargs {

// Parses all of `text` as a number in [lo, hi]; `whole` refuses a fraction. False with `error` set.
inline bool ParseNumber(const std::string& option, const char* text, double lo, double hi, bool whole,
                        double& out, std::string& error) {
  auto fail = [&] {
    char range[96];
    std::snprintf(range, sizeof range, whole ? "a whole number from %.0f to %.0f" : "a number from %g to %g", lo, hi);
    error = option + " needs " + range + ", got \"" + (text ? text : "") + "\"";
    return false;
  };
  if (!text || !*text) return fail();
  // Plain decimal only: strtod would also take hexadecimal ("0x10" is 16) and leading spaces.
  for (const char* p = text; *p; ++p) {
    if (!std::strchr("0123456789.+-eE", *p)) return fail();
  }
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v)) return fail();
  if (whole && v != std::floor(v)) return fail();
  if (v < lo || v > hi) return fail();
  out = v;
  return true;
}

}  // namespace loadargs
