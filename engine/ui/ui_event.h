#pragma once
// UiEvent<Args...>: the listener list of a UI control (a button's onClick, a slider's
// onValueChanged). Listeners run in the order they were added. Invoke works on a copy of the list,
// so a listener may add or remove listeners (even RemoveAllListeners, as the network manager does
// when it rebinds the start button) without disturbing the call in progress; listeners added during
// an Invoke run from the next one on.
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns an id for RemoveListener.
  int AddListener(Listener fn) {
    int id = nextId_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
  }
  void RemoveListener(int id) {
    for (size_t i = 0; i < listeners_.size(); ++i) {
      if (listeners_[i].id == id) {
        listeners_.erase(listeners_.begin() + static_cast<long>(i));
        return;
      }
    }
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  void Invoke(Args... args) const {
    auto copy = listeners_;
    for (auto& l : copy) {
      if (l.fn) l.fn(args...);
    }
  }

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

}  // namespace engine
