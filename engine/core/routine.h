#pragma once
// Routines: resumable functions (C++20 coroutines) stepped once per frame on the main thread.
//
//   Routine Reload() {
//     co_await WaitForSeconds(1.0f);   // resumes in the first frame whose time reached start + 1
//     co_await NextFrame();            // resumes in the next frame
//     co_await WaitUntil([&]{ return request.done(); });
//     co_await OtherRoutine();         // runs a nested routine to its end
//   }
//
// A routine is owned by the component that started it (Component::StartCoroutine); it is
// destroyed with it. Nothing here is thread-safe: routines are main-thread only.
#include <coroutine>
#include <functional>
#include <utility>

namespace engine {

// Where the innermost running coroutine of a routine chain waits. Shared by every coroutine of
// one chain; the scheduler reads it to decide whether to resume.
struct RoutineWait {
  enum class Kind { None, Frame, Seconds, Until };
  Kind kind = Kind::None;
  double resumeAt = 0;          // for Seconds: game time
  long long resumeFrame = 0;    // for Frame: frame number
  std::function<bool()> until;  // for Until
  std::coroutine_handle<> leaf; // coroutine to resume
  bool finished = false;
};

// The clock routines read to place their waits. Set by the World before it resumes routines.
struct RoutineClock {
  double time = 0;
  long long frame = 0;
};
RoutineClock& CurrentRoutineClock();

struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
};
struct NextFrame {};
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
};

struct ChildAwaiter;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    RoutineWait* wait = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct WaitAwaiter {
      promise_type* self;
      bool await_ready() const noexcept { return false; }
      void await_suspend(Handle h) noexcept { self->wait->leaf = h; }
      void await_resume() const noexcept {}
    };
    WaitAwaiter await_transform(WaitForSeconds w);
    WaitAwaiter await_transform(NextFrame);
    WaitAwaiter await_transform(WaitUntil w);

    ChildAwaiter await_transform(Routine child);
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool Valid() const { return static_cast<bool>(handle_); }

 private:
  friend class RoutineRunner;
  friend struct ChildAwaiter;
  explicit Routine(Handle h) : handle_(h) {}
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// co_await on a nested routine: runs it to its end, then continues the caller in the same frame.
struct ChildAwaiter {
  Routine child;
  bool await_ready() const noexcept { return !child.handle_ || child.handle_.done(); }
  std::coroutine_handle<> await_suspend(Routine::Handle parent) noexcept;
  void await_resume() const noexcept {}
};

inline ChildAwaiter Routine::promise_type::await_transform(Routine child) { return ChildAwaiter{std::move(child)}; }

// Drives one root routine: holds its wait state and resumes it when the wait is over.
class RoutineRunner {
 public:
  explicit RoutineRunner(Routine r);
  RoutineRunner(RoutineRunner&&) = delete;
  // Runs until the first wait (called once when the routine starts).
  void Begin();
  // Resumes when the wait is over; returns true while the routine is still running.
  bool Step(double time, long long frame);
  bool Finished() const { return wait_.finished; }

 private:
  void ResumeLeaf();
  Routine root_;
  RoutineWait wait_;
};

}  // namespace engine
