#pragma once
// RunUnprivileged(body): runs a test body that needs file permissions to hold. Run as an ordinary
// user, the body simply runs. Run as root (CI containers), for whom no permission holds, it runs
// in a forked child that first becomes the unprivileged user nobody (65534); the child's test
// failures print as usual, and the parent fails when the child did or could not drop its rights.
// The body makes its own files, so they belong to the user it runs as.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

namespace testsupport {

inline void RunUnprivileged(const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return;
  }
  std::fflush(nullptr);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0) << "fork failed";
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
    body();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged child ended by signal " << WTERMSIG(status);
  EXPECT_NE(WEXITSTATUS(status), 3) << "the child could not become the user nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged child failed (its messages are above)";
}

}  // namespace testsupport
