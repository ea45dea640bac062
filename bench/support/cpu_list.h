#pragma once
// CPU lists for the load tools, in taskset's form ("2", "3-9", "2,4-6"): which cores a process the
// tool starts may run on, so that the process measured keeps cores of its own and the load it
// is measured under runs beside it instead of on top of it.
#include <sched.h>
#include <unistd.h>

#include <string>

namespace loadargs {

// Parses all of `text` into `out`; false with `error` set on anything else (empty parts, a range
// that runs backwards, a core beyond what the set can hold or beyond this machine's cores).
inline bool ParseCpuList(const std::string& option, const char* text, cpu_set_t& out, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = option + " needs a list of cores such as 2 or 3-9 or 2,4-6 (" + why + "), got \"" + (text ? text : "") + "\"";
    return false;
  };
  if (!text || !*text) return fail("empty");
  CPU_ZERO(&out);
  const long online = ::sysconf(_SC_NPROCESSORS_CONF);
  const char* p = text;
  while (true) {
    auto number = [&](long& n) {
      if (*p < '0' || *p > '9') return false;
      n = 0;
      while (*p >= '0' && *p <= '9') {
        n = n * 10 + (*p++ - '0');
        if (n >= CPU_SETSIZE) return false;
      }
      return true;
    };
    long lo = 0, hi = 0;
    if (!number(lo)) return fail("a core is a whole number below " + std::to_string(CPU_SETSIZE));
    hi = lo;
    if (*p == '-') {
      ++p;
      if (!number(hi)) return fail("a core is a whole number below " + std::to_string(CPU_SETSIZE));
      if (hi < lo) return fail("a range runs upwards");
    }
    if (online > 0 && hi >= online) return fail("this machine has cores 0 to " + std::to_string(online - 1));
    for (long c = lo; c <= hi; ++c) CPU_SET(static_cast<int>(c), &out);
    if (*p == '\0') return true;
    if (*p++ != ',') return fail("parts are separated by commas");
  }
}

}  // namespace loadargs
