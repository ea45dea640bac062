#pragma once
// Ref<T>: a reference to a scene object or component that notices when its target is destroyed.
// Objects die at the end of a frame while others still point at them; a Ref reads as null from
// then on instead of dangling. Every Object carries a shared liveness token; a Ref keeps a weak
// copy of it next to the raw pointer.
#include <memory>

namespace engine {

class Object {
 public:
  Object() : alive_(std::make_shared<char>(1)) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::weak_ptr<char>& LivenessToken() const { return weak_; }
  // Called when the object is destroyed (before its memory goes away): every Ref turns null.
  void Kill() { alive_.reset(); }
  bool IsAlive() const { return alive_ != nullptr; }

 private:
  std::shared_ptr<char> alive_;
  std::weak_ptr<char> weak_{alive_};
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }  // NOLINT: implicit on purpose, `ref = obj;` reads naturally

  void Reset(T* p = nullptr) {
    ptr_ = p;
    token_ = p ? static_cast<const Object*>(p)->LivenessToken() : std::weak_ptr<char>{};
  }
  T* Get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> token_;
};

}  // namespace engine
