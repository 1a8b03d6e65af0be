/*
 * Under the thread sanitizer, hands out a lock on one shared mutex, held as long as the caller
 * keeps it; otherwise a lock that owns nothing.
 */
#include "common/set_up_turn.hpp"

namespace eurox {
namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kSetUpInTurn = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kSetUpInTurn = true;
#else
constexpr bool kSetUpInTurn = false;
#endif
#else
constexpr bool kSetUpInTurn = false;
#endif

std::mutex set_up_mutex;

}  // namespace

std::unique_lock<std::mutex> set_up_turn() {
  return kSetUpInTurn ? std::unique_lock(set_up_mutex) : std::unique_lock<std::mutex>();
}

}  // namespace eurox
