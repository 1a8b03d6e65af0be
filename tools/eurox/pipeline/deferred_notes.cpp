#include "pipeline/deferred_notes.hpp"

#include <new>
#include <utility>

namespace eurox {

void deferred_notes::add(std::string note) noexcept {
  try {
    const std::lock_guard lock(mutex_);
    notes_.push_back(std::move(note));
    any_.store(true, std::memory_order_release);
  } catch (const std::bad_alloc&) {
    // Nothing to keep it in: the run goes on without the note.
  }
}

std::vector<std::string> deferred_notes::take() {
  std::vector<std::string> taken;
  if (!any_.load(std::memory_order_acquire)) {
    return taken;
  }
  const std::lock_guard lock(mutex_);
  taken.swap(notes_);
  any_.store(false, std::memory_order_relaxed);
  return taken;
}

}  // namespace eurox
