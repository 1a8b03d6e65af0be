#include "hostsim/module_loader.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "hostsim/dynamic_library.hpp"
#include "module_records_layout.hpp"

namespace hostsim {
namespace {

// Texts the module points at are read no further than this.
constexpr std::size_t kLongestText = 4096;
// A name list claiming more readers than this is not believed.
constexpr std::int32_t kMostReaders = 256;

constexpr std::array<std::string_view, kVersionFieldCount> kVersionFieldNames{
    "build stamp", "build area",      "empty",    "build time", "branch",
    "commit",      "format",          "platform", "empty",      "build kind",
    "separator",   "empty",           "hotfix",   "image id",   "image description",
    "build code",  "build time text", "reserved", "reserved",   "reserved",
    "reserved",    "reserved",        "reserved", "reserved",   "reserved",
    "reserved",
};

// Fields 0 to 16 hold addresses of text, except the build time, which is a plain number. From 17
// on only the raw value is kept, so no address is followed there.
bool is_text_field(int index) noexcept {
  return index <= 16 && index != kVersionBuildTimeField;
}

// Copies instead of casting, so the module's address need not be aligned for T. T must be
// trivially copyable, and sizeof(T) bytes must be readable at the address.
template <typename T>
T read_record(const void* address) noexcept {
  T record;
  std::memcpy(&record, address, sizeof record);
  return record;
}

// Ends at the first NUL or at the end of the field, since a completely filled field has no
// terminator: eight letters in an 8-byte field give all eight.
template <std::size_t N>
std::string fixed_text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Null gives an empty string, and longer text is cut at kLongestText without an error.
std::string c_text(const char* text) {
  return text == nullptr ? std::string() : std::string(text, strnlen(text, kLongestText));
}

[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw load_error("module " + path + ": " + what);
}

// Runs `reading`, which calls into the module; when the host's own memory ran
// out meanwhile, the module's answer tells nothing and the reading fails.
template <typename Reading>
auto read_whole(const host& attached, Reading reading) {
  const std::uint64_t shortfalls = attached.out_of_memory_count();
  auto read = reading();
  // Any rise counts: if the host stood at 3 shortfalls before the call and at 4 after it, the
  // answer is dropped, even if it looks complete.
  if (attached.out_of_memory_count() != shortfalls) {
    throw out_of_memory_error("out of memory: the host ran short while the module answered");
  }
  return read;
}

image_info_view decode_image(const layout::image_info_image& image) {
  return {
      std::string(image.marker, layout::kImageMarkerLength),
      image.signature,
      image.layout_value,
      fixed_text(image.release),
      fixed_text(image.maintenance_id),
      fixed_text(image.build_date),
      c_text(image.copyright),
      fixed_text(image.level),
  };
}

module_descriptor_view decode_descriptor(const layout::module_descriptor_image& d) {
  module_descriptor_view view{};
  std::copy(std::begin(d.lead), std::end(d.lead), view.lead.begin());
  view.size_a = d.size_a;
  view.size_b = d.size_b;
  view.name = fixed_text(d.name);
  view.query = reinterpret_cast<const void*>(d.query);
  view.entry_value = d.entry_value;
  view.build_a = d.build_a;
  view.build_b = d.build_b;
  view.tail_value = d.tail_value;
  return view;
}

reader_definition_view decode_reader_def(const unsigned char* address) {
  const auto d = read_record<layout::reader_def_image>(address);
  reader_definition_view view{};
  view.name = fixed_text(d.name);
  view.min_width = d.min_width;
  view.max_width = d.max_width;
  view.type_code = d.type_code;
  view.value_2c = d.value_2c;
  view.value_2e = d.value_2e;
  view.max_decimals = d.max_decimals;
  // The raw record is kept beside the decoded fields, so values without a field of their own can
  // still be examined.
  std::memcpy(view.bytes.data(), address, view.bytes.size());
  return view;
}

}  // namespace

loaded_module loaded_module::open(const std::string& path, host& attached) {
  std::error_code error;
  // The path is UTF-8; as a narrow string, Windows would read it in the ANSI
  // code page.
  const std::filesystem::path file(std::u8string(path.begin(), path.end()));
  if (!std::filesystem::exists(file, error)) {
    fail(path, "no such file");
  }
  if (!std::filesystem::is_regular_file(file, error)) {
    fail(path, "not a regular file");
  }
  loaded_module module;
  module.path_ = path;
  module.library_ = std::make_unique<dynamic_library>(path);
  if (!module.library_->valid()) {
    if (module.library_->file_unfit()) {
      throw load_error(path + ": " + module.library_->error());
    }
    fail(path, "cannot be loaded as a shared object: " + module.library_->error());
  }
  void* main_symbol = module.library_->symbol("mcn_main");
  if (main_symbol == nullptr) {
    fail(path, "does not export mcn_main");
  }
  void* version_symbol = module.library_->symbol("tkvercn1");
  if (version_symbol == nullptr) {
    fail(path, "does not export tkvercn1");
  }
  module.main_entry_ = reinterpret_cast<main_fn>(main_symbol);
  module.version_entry_ = reinterpret_cast<version_fn>(version_symbol);

  const void* image_address = module.attach(attached);
  if (image_address == nullptr) {
    fail(path, "mcn_main returned no image information");
  }
  const auto image = read_record<layout::image_info_image>(image_address);
  if (std::memcmp(image.marker, layout::kImageMarker, layout::kImageMarkerLength) != 0 ||
      image.marker[22] != '\0' || image.marker[23] != '\0') {
    fail(path, std::string("image information does not begin with ") + layout::kImageMarker);
  }
  module.image_ = decode_image(image);

  if (image.descriptor_list == nullptr) {
    fail(path, "image information has no descriptor list");
  }
  const void* descriptor_address = read_record<const void*>(image.descriptor_list);
  if (descriptor_address == nullptr) {
    fail(path, "descriptor list is empty");
  }
  const auto descriptor = read_record<layout::module_descriptor_image>(descriptor_address);
  if (descriptor.query == nullptr) {
    fail(path, "module descriptor has no query entry");
  }
  module.query_entry_ = descriptor.query;
  module.descriptor_ = decode_descriptor(descriptor);
  return module;
}

// The members start at their defaults, so the close() inside the assignment finds no library to
// release.
loaded_module::loaded_module(loaded_module&& other) noexcept {
  *this = std::move(other);
}

loaded_module& loaded_module::operator=(loaded_module&& other) noexcept {
  if (this != &other) {
    // Releases the library held so far before taking over the other one.
    close();
    path_ = std::move(other.path_);
    library_ = std::move(other.library_);
    // Moving a raw pointer would leave the source unchanged, so these are exchanged for null and
    // the source keeps no way into a library it gave up.
    main_entry_ = std::exchange(other.main_entry_, nullptr);
    version_entry_ = std::exchange(other.version_entry_, nullptr);
    query_entry_ = std::exchange(other.query_entry_, nullptr);
    host_ = std::exchange(other.host_, nullptr);
    image_ = std::move(other.image_);
    descriptor_ = std::move(other.descriptor_);
  }
  return *this;
}

loaded_module::~loaded_module() {
  close();
}

// The entry pointers lead into the library, so nothing may be called through them afterwards.
void loaded_module::close() noexcept {
  library_.reset();
}

const void* loaded_module::attach(host& other) const {
  // Set before the module runs. A later attach replaces the host, and read_whole then watches the
  // new one's shortfalls.
  host_ = &other;
  return main_entry_(other.context(), 0);
}

void* loaded_module::query(std::int32_t kind) const {
  return query_entry_(kind);
}

std::vector<reader_definition_view> loaded_module::reader_definitions() const {
  // Kind 1 asks for the list of definitions. A null or empty list is an ordinary answer and gives
  // an empty vector.
  const void* list = read_whole(*host_, [this] { return query(1); });
  std::vector<reader_definition_view> definitions;
  if (list == nullptr) {
    return definitions;
  }
  const auto names = read_record<layout::name_list_image>(list);
  if (names.definitions == nullptr || names.count <= 0) {
    return definitions;
  }
  // A list claiming 300 readers is read as 256, which also bounds how far the loop walks through
  // the module's memory.
  const std::int32_t count = std::min(names.count, kMostReaders);
  const auto* first = static_cast<const unsigned char*>(names.definitions);
  for (std::int32_t i = 0; i < count; ++i) {
    definitions.push_back(decode_reader_def(first + sizeof(layout::reader_def_image) * i));
  }
  return definitions;
}

// The routine list is read without a count of its own, so count must not exceed the entries the
// module provides; find_reader passes the number of definitions.
std::vector<reader_routine> loaded_module::reader_routines(std::size_t count) const {
  const void* list = read_whole(*host_, [this] { return query(2); });
  std::vector<reader_routine> routines;
  if (list == nullptr) {
    return routines;
  }
  const auto* entries = static_cast<const unsigned char*>(list) + layout::kRoutineListFirst;
  for (std::size_t i = 0; i < count; ++i) {
    // Entries are 8 bytes apart, the size of a 64-bit routine address: entry 3 lies 24 bytes after
    // the first.
    routines.push_back(read_record<reader_routine>(entries + 8 * i));
  }
  return routines;
}

std::optional<reader_entry> loaded_module::find_reader(std::string_view name) const {
  const auto definitions = reader_definitions();
  // The name must match exactly, and with duplicates the first definition wins.
  auto found = std::find_if(definitions.begin(), definitions.end(),
                            [name](const reader_definition_view& d) { return d.name == name; });
  if (found == definitions.end()) {
    return std::nullopt;
  }
  const auto routines = reader_routines(definitions.size());
  // The position in the definitions is also the position in the routines, so neither list may be
  // sorted or filtered in between.
  const auto index = static_cast<std::size_t>(found - definitions.begin());
  // A module that gives no routine list, or a null entry for this reader, counts as not having the
  // reader.
  if (index >= routines.size() || routines[index] == nullptr) {
    return std::nullopt;
  }
  return reader_entry{*found, routines[index]};
}

std::array<std::uint8_t, 208> loaded_module::version_bytes() const {
  // Zeroed first, so fields the module does not write read as 0, which version() treats as no
  // text.
  std::array<std::uint8_t, layout::kVersionRecordSize> bytes{};
  version_entry_(bytes.data());
  return bytes;
}

version_view loaded_module::version() const {
  const auto bytes = version_bytes();
  version_view view{};
  for (int i = 0; i < kVersionFieldCount; ++i) {
    version_field& field = view.fields[static_cast<std::size_t>(i)];
    field.index = i;
    field.name = kVersionFieldNames[static_cast<std::size_t>(i)];
    field.is_text = is_text_field(i);
    // Each field takes 8 bytes, so field 12 starts at byte 96.
    std::memcpy(&field.raw, bytes.data() + 8 * i, sizeof field.raw);
    // A zero address leaves the text unset, which keeps a missing text apart from an empty one.
    if (field.is_text && field.raw != 0) {
      field.text = c_text(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(field.raw)));
    }
  }
  view.build_time = static_cast<std::int64_t>(view.fields[kVersionBuildTimeField].raw);
  // 12 and 14 are the places of the hotfix and the image description in kVersionFieldNames. An
  // unset text is split as an empty one, giving two empty parts.
  view.hotfix = split_marker_field(view.fields[12].text.value_or(""));
  view.image_description = split_marker_field(view.fields[14].text.value_or(""));
  return view;
}

}  // namespace hostsim
