// The one way from inside hostsim to the state behind a registry or an
// allocator: their public headers name this struct a friend, and only
// hostsim's own sources include this header.
#pragma once

#include "allocator_impl.hpp"
#include "registry_impl.hpp"

namespace hostsim::detail {

struct inner_access {
  static allocator::impl& of(allocator& a) noexcept { return *a.impl_; }
  static const allocator::impl& of(const allocator& a) noexcept { return *a.impl_; }
  static registry::impl& of(registry& r) noexcept { return *r.impl_; }
  static const registry::impl& of(const registry& r) noexcept { return *r.impl_; }
};

}  // namespace hostsim::detail
