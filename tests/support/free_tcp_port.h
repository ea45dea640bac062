#pragma once
// A TCP port on 127.0.0.1 that is free right now (the kernel picks it), for tests that start
// HTTP servers side by side. 0 if none could be had.
#include "tests/support/free_udp_port.h"

namespace testsupport {

inline int FreeTcpPort() { return FreeLoopbackPort(SOCK_STREAM); }

}  // namespace testsupport
