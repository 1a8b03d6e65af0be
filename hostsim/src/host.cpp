#include "hostsim/host.hpp"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host_impl.hpp"
#include "host_pool.hpp"
#include "inner_access.hpp"

namespace hostsim {
namespace {

// Tables hold plain void* entries, so each routine's address is converted here whatever its
// signature.
template <typename Fn>
void* entry_address(Fn routine) noexcept {
  return reinterpret_cast<void*>(routine);
}

// Tables that came out of a conversion that could not be opened (for lack of
// memory, say) classify nothing, not even the letters every encoding has.
bool worked_out(const encoding_tables& tables) noexcept {
  return std::any_of(tables.classes.begin(), tables.classes.end(),
                     [](std::uint8_t c) { return c != 0; });
}

// Every host derives the same tables from an encoding, some hundred iconv
// conversions that hosts started side by side would each wait for in the C
// library's locks: they are worked out once per encoding and process.
encoding_tables tables_for(const hostsim::encoding& e) {
  // The cache has one place per known encoding and never grows, so a reference to a place stays
  // valid. The mutex is held during the computation, so hosts starting together wait for one
  // result instead of repeating it.
  static std::mutex mutex;
  static std::vector<std::optional<encoding_tables>> known(known_encodings().size());
  const std::span<const hostsim::encoding> all = known_encodings();
  // Compares addresses, not ids or names: a copy of a known encoding is computed afresh and not
  // kept.
  const auto place = std::find_if(all.begin(), all.end(),
                                  [&e](const hostsim::encoding& one) { return &one == &e; });
  if (place == all.end()) {
    return compute_encoding_tables(e);
  }
  std::optional<encoding_tables>& kept = known[static_cast<std::size_t>(place - all.begin())];
  const std::lock_guard lock(mutex);
  if (!kept) {
    const encoding_tables tables = compute_encoding_tables(e);
    if (!worked_out(tables)) {
      return tables;  // tried again by the next host
    }
    kept = tables;
  }
  return *kept;
}

}  // namespace

// The context stores addresses of this object's members, so the impl must stay where it was built;
// host holds it through a unique_ptr for that reason.
host::impl::impl() {
  owner.registry_handle = registry.handle();
  context.service_directory = directory;
  context.use_marks = use_marks;
  context.owner_record = &owner;
  context.upcase_map = tables.upcase.data();
  context.class_table = tables.classes.data();
  context.host_allocator = host_allocator.object();
  context.locale_record = &locale;
  // Both allocators report their calls to this host and ask its memory object. The registry itself
  // gets only the memory.
  for (allocator* a : {&host_allocator, &registry.own_allocator()}) {
    detail::inner_access::of(*a).recorder = this;
    detail::inner_access::of(*a).memory = &memory;
  }
  detail::inner_access::of(registry).memory = &memory;
}

void host::impl::install_encoding(const hostsim::encoding& e) {
  // Assigned in place: the context points at these arrays, so their addresses must not change.
  // This is also the step that can throw, and it comes before the other fields are changed.
  tables = tables_for(e);
  current = &e;
  description.id = e.id;
  // Usable as a C string because the known encodings are named by string literals.
  description.name = e.name.data();
  description.max_bytes = static_cast<std::uint64_t>(e.max_char_bytes);
  // A maximum of 4 for UTF-8 gives 1, and a maximum of 1 for ISO-8859-1 gives 0.
  description.multibyte = e.max_char_bytes > 1 ? 1 : 0;
  locale.encoding_id = e.id;
  refresh_encoding_pointer();
}

void host::impl::refresh_encoding_pointer() noexcept {
  context.encoding_description = description_present ? &description : nullptr;
}

host::host(std::int32_t encoding) : impl_(std::make_unique<impl>()) {
  // Comes before the index is claimed, so an unknown or unsuitable encoding throws without taking
  // a place in the pool.
  set_encoding(encoding);
  impl_->index = claim_host_index(impl_.get());
  if (impl_->index < 0) {
    throw host_error("all " + std::to_string(kMaxHosts) + " hosts are in use");
  }
  const int index = impl_->index;
  for (std::size_t t = 0; t < kOfferedTables.size(); ++t) {
    for (int s = 0; s < kServiceTableSlots; ++s) {
      impl_->offered[t][s] = entry_address(not_offered_routine(index, kOfferedTables[t], s));
    }
  }
  // The tables that are not offered share this one array, so its routines are made with -1 instead
  // of a table number.
  for (int s = 0; s < kServiceTableSlots; ++s) {
    impl_->table_not_offered[s] = entry_address(not_offered_routine(index, -1, s));
  }
  for (int t = 0; t < kServiceTableCount; ++t) {
    const int i = offered_index(t);
    impl_->directory[t] =
        i < 0 ? impl_->table_not_offered : impl_->offered[static_cast<std::size_t>(i)];
  }

  const service_routines& r = routines_for_host(index);
  impl_->routines = r;
  // Goes through the directory, which must therefore be filled first. A service replaces the
  // not-offered routine in its slot.
  auto place = [this](service_slot at, void* routine) {
    static_cast<void**>(impl_->directory[at.table])[at.slot] = routine;
  };
#define HOSTSIM_PLACE_SERVICE(name, table, slot, result, parameters, arguments, recorded) \
  place(service_at::name, entry_address(r.name));
  HOSTSIM_SERVICES(HOSTSIM_PLACE_SERVICE)
#undef HOSTSIM_PLACE_SERVICE
}

// The body runs before impl_ is destroyed, so the pool gives up the index while the state it was
// handed still exists.
host::~host() {
  if (impl_->index >= 0) {
    release_host_index(impl_->index);
  }
}

void* host::context() noexcept {
  return &impl_->context;
}

const service_routines& host::services() const noexcept {
  return impl_->routines;
}

// Null only for numbers out of range; a slot without a service yields its not-offered routine.
void* host::service_entry(int table, int slot) const noexcept {
  if (table < 0 || table >= kServiceTableCount || slot < 0 || slot >= kServiceTableSlots) {
    return nullptr;
  }
  return static_cast<void**>(impl_->directory[table])[slot];
}

void host::set_encoding(std::int32_t id) {
  const hostsim::encoding* e = find_encoding(id);
  if (e == nullptr) {
    throw host_error("unknown encoding id " + std::to_string(id));
  }
  // The tables are indexed by single bytes, so encodings with two-byte units, such as UTF-16LE,
  // are refused. Nothing has changed yet when this throws.
  if (e->min_char_bytes != 1) {
    throw host_error(std::string(e->name) + " cannot be the current encoding");
  }
  impl_->install_encoding(*e);
}

std::int32_t host::encoding() const noexcept {
  return impl_->current->id;
}

// A view of the host's own table, not a copy: a later set_encoding changes what it shows.
std::span<const std::uint8_t, 256> host::upcase_map() const noexcept {
  return impl_->tables.upcase;
}

std::span<const std::uint8_t, 256> host::class_table() const noexcept {
  return impl_->tables.classes;
}

void host::set_option(std::string_view name, std::string_view value) {
  std::lock_guard lock(impl_->option_mutex);
  impl_->options.insert_or_assign(std::string(name), std::string(value));
}

void host::clear_option(std::string_view name) {
  std::lock_guard lock(impl_->option_mutex);
  // The map's transparent comparison finds the name without building a string. A name that is not
  // set is ignored.
  auto found = impl_->options.find(name);
  if (found != impl_->options.end()) {
    impl_->options.erase(found);
  }
}

void host::on_failure(std::function<void(const failure_report&)> callback) {
  std::shared_ptr<const impl::failure_callback_fn> shared;
  if (callback) {
    // Allocated before the lock is taken; if it throws, the earlier callback stays. An empty
    // function leaves the pointer null, which removes the callback.
    shared = std::make_shared<const impl::failure_callback_fn>(std::move(callback));
  }
  std::lock_guard lock(impl_->failure_mutex);
  impl_->failure_callback = std::move(shared);
}

std::uint64_t host::out_of_memory_count() const noexcept {
  return impl_->memory.shortfalls();
}

hostsim::registry& host::registry() noexcept {
  return impl_->registry;
}

allocator& host::host_allocator() noexcept {
  return impl_->host_allocator;
}

host_controls& host::controls() noexcept {
  return impl_->controls;
}

const host_controls& host::controls() const noexcept {
  return impl_->controls;
}

}  // namespace hostsim
