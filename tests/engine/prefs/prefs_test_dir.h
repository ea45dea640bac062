/*
 * Names a scratch directory after the process id and the running test, and ties its life to one
 * object: construction wipes and recreates it, destruction deletes it.
 */
#pragma once
// A fresh directory per test, removed afterwards, so tests run in parallel under ctest -j.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace prefs_test {

inline std::filesystem::path MakeTestDir() {
  // current_test_info() is null outside a running test, so build a TestDir inside a test body or
  // fixture, not as a global.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  // Parameterised tests carry '/' in their names, which would otherwise nest directories.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  auto dir = std::filesystem::temp_directory_path() /
             ("opencity-prefs-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

class TestDir {
 public:
  TestDir() : path_(MakeTestDir()) {}
  ~TestDir() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace prefs_test
