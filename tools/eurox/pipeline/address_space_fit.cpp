#include "pipeline/address_space_fit.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "common/address_space.hpp"
#include "common/heap_for_threads.hpp"
#include "common/thread_stack.hpp"
#include "input/record_reader.hpp"

namespace eurox {
namespace {

// Far more than a thread of the tool uses: its deepest frames (the loader,
// iconv's modules, a message put together on the stack) take tens of KiB.
constexpr std::uint64_t kLimitedStack = 1024 * 1024;
constexpr std::uint64_t kBlock = record_reader::kDefaultBlock;
// A reader: its host and module copy (some 1.5 MiB mapped, measured), its
// two chunks in flight, each a read block and about as much output.
constexpr std::uint64_t kReaderBytes = 2 * 1024 * 1024 + 2 * 2 * kBlock;
// The writing thread's buffers (up to 16 chunks' output, see output_sink),
// and a thread that decompresses the input.
constexpr std::uint64_t kWriterBytes = 16 * kBlock;
constexpr unsigned kOtherThreads = 2;

}  // namespace

unsigned fit_jobs_to_address_space(unsigned jobs) noexcept {
  const std::optional<std::uint64_t> left = address_space_left();
  if (!left) {
    return jobs;
  }
  limit_thread_stacks(kLimitedStack);
  const std::uint64_t stack = thread_stack_bytes();
  const std::uint64_t budget = *left / 2;
  const std::uint64_t others = kOtherThreads * stack + kWriterBytes;
  const std::uint64_t reader = stack + kReaderBytes;
  const std::uint64_t fitting = budget > others ? (budget - others) / reader : 0;
  // One reader on a thread of its own would only add its thread and the
  // writer's to what one job costs.
  const unsigned readers =
      fitting < 2 ? 1 : static_cast<unsigned>(std::min<std::uint64_t>(jobs, fitting));
  const std::uint64_t threads = readers == 1 ? kOtherThreads : readers + kOtherThreads;
  if (const std::uint64_t heap = thread_heap_bytes(); heap > 0) {
    const std::uint64_t used = others + (readers == 1 ? 0 : readers * reader);
    const std::uint64_t spare = budget > used ? budget - used : 0;
    // The main heap and as many more as fit while each is placed.
    limit_thread_heaps(1 + static_cast<unsigned>(std::min(threads, spare / (2 * heap))));
  }
  return readers;
}

}  // namespace eurox
