/*
 * Runs chains of nested coroutines through one RoutineWait that the chain shares. A co_await
 * records what to wait for and which coroutine is the leaf; Step checks that record against the
 * given time and frame and resumes the leaf once it is due. A nested routine borrows its parent's
 * wait while it runs and hands control back when it ends.
 */
#include "engine/core/routine.h"

#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine {

RoutineClock& CurrentRoutineClock() {
  static RoutineClock clock;
  return clock;
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    // The leaf must point at the parent before it runs on, because the finished child is destroyed
    // together with its ChildAwaiter.
    p.wait->leaf = p.continuation;
    return p.continuation;  // back into the parent at once, same frame
  }
  if (p.wait) p.wait->finished = true;
  return std::noop_coroutine();
}

// The exception is logged and goes no further, so a parent awaiting this routine continues as if
// it had returned normally.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::Error(std::string("routine threw: ") + e.what());
  } catch (...) {
    log::Error("routine threw an unknown exception");
  }
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitForSeconds w) {
  wait->kind = RoutineWait::Kind::Seconds;
  // At clock time 2.0, a wait of 0.5 gives resumeAt 2.5.
  wait->resumeAt = CurrentRoutineClock().time + static_cast<double>(w.seconds);
  return WaitAwaiter{this};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
  wait->kind = RoutineWait::Kind::Frame;
  wait->resumeFrame = CurrentRoutineClock().frame + 1;
  return WaitAwaiter{this};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitUntil w) {
  wait->kind = RoutineWait::Kind::Until;
  wait->until = std::move(w.predicate);
  return WaitAwaiter{this};
}

std::coroutine_handle<> ChildAwaiter::await_suspend(Routine::Handle parent) noexcept {
  Routine::promise_type& cp = child.handle_.promise();
  cp.wait = parent.promise().wait;
  cp.continuation = parent;
  cp.wait->leaf = child.handle_;
  cp.wait->kind = RoutineWait::Kind::None;
  return child.handle_;
}

// The promise keeps the address of wait_, so a runner must stay where it was built. An empty
// routine counts as finished from the start.
RoutineRunner::RoutineRunner(Routine r) : root_(std::move(r)) {
  if (!root_.handle_) {
    wait_.finished = true;
    return;
  }
  root_.handle_.promise().wait = &wait_;
  wait_.leaf = root_.handle_;
}

void RoutineRunner::Begin() {
  if (!wait_.finished) ResumeLeaf();
}

void RoutineRunner::ResumeLeaf() {
  // Clear the old wait before resuming: the coroutine writes its next one during resume(), and a
  // later reset would wipe it.
  wait_.kind = RoutineWait::Kind::None;
  wait_.until = nullptr;
  std::coroutine_handle<> h = wait_.leaf;
  if (h && !h.done()) h.resume();
  if (root_.handle_.done()) wait_.finished = true;
}

bool RoutineRunner::Step(double time, long long frame) {
  if (wait_.finished) return false;
  bool ready = false;
  switch (wait_.kind) {
    case RoutineWait::Kind::None: ready = true; break;
    case RoutineWait::Kind::Frame: ready = frame >= wait_.resumeFrame; break;
    // A tiny tolerance: times summed from frame steps (50 × 0.02) land a hair under 1.0.
    case RoutineWait::Kind::Seconds: ready = time + 1e-6 >= wait_.resumeAt; break;
    case RoutineWait::Kind::Until: ready = !wait_.until || wait_.until(); break;
  }
  if (ready) ResumeLeaf();
  return !wait_.finished;
}

}  // namespace engine
