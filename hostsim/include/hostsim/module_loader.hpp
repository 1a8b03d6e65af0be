// Loads a module by path and speaks to it as the host does: mcn_main with a
// host's context, the image information block and the walk to the query
// entry, the reader lists, and tkvercn1.
//
// A module keeps one host context per process: loading the same library twice
// yields the same code, and attach() re-points it to another host.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/dynamic_library.hpp"
#include "hostsim/host.hpp"
#include "hostsim/module_info.hpp"
#include "hostsim/reader_call.hpp"

namespace hostsim {

// Every message names the path.
class load_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct reader_entry {
  reader_definition_view definition;
  reader_routine routine;
};

class loaded_module {
 public:
  // The system loader (dynamic_library), the two exports, mcn_main with the host's
  // context, the marker, the descriptor list and the query entry.
  // Throws load_error for a missing file, a file that is no shared object (or
  // one cut short, or built for another machine: "PATH: the module is ..."), a
  // library without the exports, or records that are not what the host
  // expects; std::bad_alloc when the host's copies cannot be made.
  static loaded_module open(const std::string& path, host& attached);

  loaded_module(loaded_module&& other) noexcept;
  loaded_module& operator=(loaded_module&& other) noexcept;
  loaded_module(const loaded_module&) = delete;
  loaded_module& operator=(const loaded_module&) = delete;
  ~loaded_module();

  const std::string& path() const noexcept { return path_; }

  // Calls mcn_main again with another host's context; returns image_info's address.
  const void* attach(host& other) const;

  const image_info_view& image() const noexcept { return image_; }
  const module_descriptor_view& descriptor() const noexcept { return descriptor_; }

  // The query entry itself, answering as the module answers; kind 1 gives the
  // name list, kind 2 the routine list.
  void* query(std::int32_t kind) const;

  // The queries read as the host reads them. Each throws out_of_memory_error
  // when the host's own memory ran out while the module answered (the module
  // got out_of_memory or a null block from the host, and what it answered
  // says nothing of the module), and std::bad_alloc when the copies cannot be made.
  //
  // Kind 1 decoded; empty when the query yields null.
  std::vector<reader_definition_view> reader_definitions() const;
  // Kind 2 decoded, `count` routines; empty when the query yields null.
  std::vector<reader_routine> reader_routines(std::size_t count) const;
  // The definition named `name` (exact bytes) paired with the routine at its
  // index; nullopt when either list is null or no definition has that name.
  std::optional<reader_entry> find_reader(std::string_view name) const;

  // tkvercn1 into a 208-byte buffer, raw and decoded.
  std::array<std::uint8_t, 208> version_bytes() const;
  version_view version() const;

 private:
  loaded_module() = default;
  void close() noexcept;

  using main_fn = const void* (*)(void* context, std::uint64_t unused);
  using version_fn = std::int32_t (*)(void* buffer);
  using query_fn = void* (*)(std::int32_t kind);

  std::string path_;
  std::unique_ptr<dynamic_library> library_;
  mutable host* host_ = nullptr;  // the host whose context the module holds
  main_fn main_entry_ = nullptr;
  version_fn version_entry_ = nullptr;
  query_fn query_entry_ = nullptr;
  image_info_view image_{};
  module_descriptor_view descriptor_{};
};

}  // namespace hostsim
