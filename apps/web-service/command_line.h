#pragma once
// The web service's command line: options over the settings file over the defaults. Kept apart
// from main() so that the fuzzer reads argument lists through the same code.
#include <cstdio>

#include "apps/web-service/service_config.h"

namespace websvc {

// Reads argv into `config`. Returns -1 when the program should go on, else its exit code: 0 after
// --help (written to `out`), 2 for a bad option or settings file (the reason written to `err`).
int ParseCommandLine(int argc, const char* const* argv, ServiceConfig* config, std::FILE* out, std::FILE* err);

}  // namespace websvc
