// An allocator for vectors of plain pixels whose new elements are left
// unwritten when no value is given (resize(n), vector(n)), so that a buffer
// about to be overwritten in full is not first filled with zeros on the
// calling thread. Values given explicitly (assign(n, v), resize(n, v)) are
// written as usual.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace zw {

template <typename T>
class UninitializedAllocator : public std::allocator<T> {
 public:
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() noexcept = default;
  template <typename U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

  template <typename U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;  // default-initialised: a plain struct stays unwritten
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

template <typename T, typename U>
bool operator==(const UninitializedAllocator<T>&, const UninitializedAllocator<U>&) noexcept {
  return true;
}

}  // namespace zw
