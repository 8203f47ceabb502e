#pragma once

#include <new>
#include <utility>

// Holds a process-wide object that is never destroyed: the exit handlers leave it alone, so a
// thread that is still running while the process ends (a queue's worker, the JavaScript thread)
// never reaches a destroyed object. Give it static storage, as a function-local static (made on
// first use, thread-safely) or at namespace scope:
//
//   static NoDestructor<std::set<std::string>> names;
//   names->insert("photo.png");
//
// What the object owns is never released either; keep such objects to what lives as long as the
// process anyway (tables, registries, shared instances).
template <class T>
class NoDestructor {
 public:
  template <class... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  // Trivial, so that no exit handler is registered for the holder.
  ~NoDestructor() = default;
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;

  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }
  const T& get() const { return *std::launder(reinterpret_cast<const T*>(storage_)); }
  T& operator*() { return get(); }
  const T& operator*() const { return get(); }
  T* operator->() { return &get(); }
  const T* operator->() const { return &get(); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};
