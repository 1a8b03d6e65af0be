/*
 * Keeps one pool per module path, encoding and options for the life of the process, and lends
 * hosts from it. borrow hands out an idle copy, else loads a new one, else falls back on the
 * shared session; the lease's destructor puts a copy back among the idle ones. One mutex guards
 * the map of pools, and each pool has its own for its idle hosts and the reason copies failed.
 */
#include "host_pool.hpp"

#include <map>
#include <tuple>
#include <utility>

#include "field/private_module_copy.hpp"
#include "hostsim/encodings.hpp"
#include "input/encoding_converter.hpp"
#include "output/messages.hpp"

namespace morvanel_python {
namespace {

using pool_key =
    std::tuple<std::string, std::int32_t, std::vector<std::pair<std::string, std::string>>>;

std::mutex pools_mutex;

std::map<pool_key, host_pool*>& pools() {
  // Never destroyed: see host_pool.hpp.
  static auto* all = new std::map<pool_key, host_pool*>();
  return *all;
}

}  // namespace

host_pool::lease::~lease() {
  // A lease on the shared host has no session of its own, and neither has one moved from, so a
  // copy goes back just once.
  if (pool_ != nullptr && own_ != nullptr) {
    pool_->give_back(std::move(own_), routine_);
  }
}

host_pool& host_pool::for_module(const std::string& module_path,
                                 const eurox::host_settings& settings) {
  // Held while the module loads, so two callers with the same key cannot load it twice. When
  // loading throws, nothing has been added to the map and the next call tries again.
  const std::lock_guard lock(pools_mutex);
  pool_key key{module_path, settings.encoding, settings.options};
  auto found = pools().find(key);
  if (found == pools().end()) {
    found = pools().emplace(std::move(key), new host_pool(module_path, settings)).first;
  }
  return *found->second;
}

host_pool::host_pool(const std::string& module_path, const eurox::host_settings& settings)
    : module_path_(module_path),
      settings_(settings),
      shared_(std::make_unique<eurox::module_session>(module_path, settings,
                                                      eurox::report_host_failure)),
      // The routine query resolves the euro sign the facts read.
      shared_routine_(shared_->eurox_routine()),
      facts_(shared_->facts()) {
  if (facts_.euro_char) {
    // The sign is one byte in the host's encoding; when it does not convert, euro_sign_utf8_ stays
    // empty.
    const std::string byte(1, static_cast<char>(*facts_.euro_char));
    eurox::encoding_converter to_utf8(hostsim::find_encoding(settings.encoding)->name, "UTF-8");
    const eurox::encoding_converter::result sign = to_utf8.convert(byte);
    if (sign.status == hostsim::status_code::ok) {
      euro_sign_utf8_ = sign.text;
    }
  }
}

host_pool::lease host_pool::borrow() {
  {
    const std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      idle_host idle = std::move(idle_.back());
      idle_.pop_back();
      return lease(*this, std::move(idle.session), idle.routine);
    }
    // After one failure no more copies are tried, but copies already loaded are still lent, as
    // idle_ is looked at first.
    if (copies_failed_) {
      return lease(*this, nullptr, shared_routine_);
    }
  }
  // Loaded outside the lock: the threads of a call load theirs side by side.
  std::string why_not;
  std::unique_ptr<eurox::module_session> own =
      eurox::load_private_copy(module_path_, settings_, eurox::report_host_failure, why_not);
  if (own != nullptr) {
    try {
      const hostsim::reader_routine routine = own->eurox_routine();
      return lease(*this, std::move(own), routine);
    } catch (const hostsim::load_error& error) {
      // The copy loaded but gave no routine: it is dropped when this call ends, and the thread
      // reads through the shared host.
      why_not = error.what();
    }
  }
  const std::lock_guard lock(mutex_);
  copies_failed_ = true;
  // Several threads may fail at once; the first reason is kept.
  if (why_not_.empty()) {
    why_not_ = why_not;
  }
  return lease(*this, nullptr, shared_routine_);
}

std::string host_pool::take_why_not() {
  const std::lock_guard lock(mutex_);
  // With no reason yet, nothing is marked as said, so one that comes up in a later call is still
  // told.
  if (why_not_said_ || why_not_.empty()) {
    return {};
  }
  why_not_said_ = true;
  return why_not_;
}

void host_pool::give_back(std::unique_ptr<eurox::module_session> own,
                          hostsim::reader_routine routine) noexcept {
  const std::lock_guard lock(mutex_);
  try {
    idle_.push_back(idle_host{std::move(own), routine});
  } catch (...) {
    // No room to keep it: it is unloaded here, on the thread that used it.
  }
}

}  // namespace morvanel_python
