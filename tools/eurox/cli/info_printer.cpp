/*
 * Turns what the host decoded from a loaded module into the text that `eurox info` prints.
 * describe_module goes through the image block, the module descriptor, the reader definitions and
 * the version record in that order and appends each as headings and rows to one local report,
 * whose text it hands back at the end. Small helpers turn numbers, bytes and times into strings,
 * and text taken from the module's records goes through quoted so that unprintable bytes show.
 * Nothing is written to a stream here; the caller prints the result.
 */
#include "cli/info_printer.hpp"

#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace eurox {
namespace {

// The version record's two fields that hold a marker and its value area.
constexpr int kHotfixField = 12;
constexpr int kImageDescriptionField = 14;

// "  name                value\n" with the names in one column.
class report {
 public:
  void heading(std::string_view title) {
    text_.append(title);
    text_.push_back('\n');
  }
  // An empty value ends the line right after the name, with no trailing blanks; describe_module
  // uses this for a name whose details follow as deeper rows.
  void row(std::string_view name, std::string_view value, int indent = 2) {
    // Values start in one column whatever the indent.
    constexpr std::size_t kValueColumn = 24;
    const std::size_t used = static_cast<std::size_t>(indent) + name.size();
    text_.append(static_cast<std::size_t>(indent), ' ');
    text_.append(name);
    if (!value.empty()) {
      // With indent 2 and the name "marker", used is 8 and 16 blanks follow. A name that reaches
      // column 24 or passes it gets one blank, since the unsigned subtraction would give none or
      // wrap around.
      text_.append(used < kValueColumn ? kValueColumn - used : 1, ' ');
      text_.append(value);
    }
    text_.push_back('\n');
  }
  // Moves the text out, so this must be the last call on a report.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// The values pass through C variadic arguments, so each must fit its conversion in the pattern;
// the compiler does not convert them. A negative result from snprintf gives an empty string.
std::string format(const char* pattern, auto... values) {
  char text[128];
  const int n = std::snprintf(text, sizeof text, pattern, values...);
  return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string hex_and_decimal(std::uint32_t value) {
  return format("0x%08" PRIX32 " (%" PRIu32 ")", value, value);
}

std::string hex_bytes(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      text.push_back(' ');
    }
    text.append(format("%02X", bytes[i]));
  }
  return text;
}

// 0 gives "1970-01-01 00:00:00 UTC". gmtime_r returns null when the year does not fit its field,
// and the row then says so instead of showing a wrong date.
std::string utc_time(std::int64_t seconds) {
  const std::time_t instant = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (gmtime_r(&instant, &parts) == nullptr) {
    return "out of range";
  }
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return std::string(text, n);
}

// Only the space counts as blank, not a tab or a zero byte; an empty text is blank too.
bool all_blank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

void marker_rows(report& out, const hostsim::marker_field& field) {
  out.row("marker", quoted(field.marker), 6);
  std::string area = std::to_string(field.value_area.size()) + " characters";
  area += all_blank(field.value_area) ? ", blank" : ": " + quoted(field.value_area);
  out.row("value area", area, 6);
}

}  // namespace

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a byte such as 0xC3 would be negative and print as FFFFFFC3; the cast
    // keeps it at two digits. A two-byte UTF-8 letter therefore shows as two escapes.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20 || byte >= 0x7F) {
      out.append(format("\\x%02X", byte));
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

std::string describe_module(const hostsim::loaded_module& module) {
  report out;
  out.row("module", module.path(), 0);

  const hostsim::image_info_view& image = module.image();
  out.heading("image_info");
  out.row("marker", quoted(image.marker));
  out.row("signature", format("0x%08" PRIX32, image.signature));
  out.row("layout value", std::to_string(image.layout_value));
  out.row("release", quoted(image.release));
  out.row("maintenance id", quoted(image.maintenance_id));
  out.row("build date", quoted(image.build_date));
  out.row("copyright", quoted(image.copyright));
  out.row("level", quoted(image.level));

  const hostsim::module_descriptor_view& descriptor = module.descriptor();
  out.heading("module descriptor");
  out.row("lead bytes", hex_bytes(descriptor.lead.data(), descriptor.lead.size()));
  out.row("size a", hex_and_decimal(descriptor.size_a));
  out.row("size b", hex_and_decimal(descriptor.size_b));
  out.row("name", quoted(descriptor.name));
  out.row("query entry", descriptor.query != nullptr ? "present" : "missing");
  out.row("entry value", std::to_string(descriptor.entry_value));
  out.row("build value a", hex_and_decimal(descriptor.build_a));
  out.row("build value b", hex_and_decimal(descriptor.build_b));
  out.row("tail value", hex_and_decimal(descriptor.tail_value));

  const std::vector<hostsim::reader_definition_view> readers = module.reader_definitions();
  out.heading("readers: " + std::to_string(readers.size()));
  for (const hostsim::reader_definition_view& reader : readers) {
    out.row("name", quoted(reader.name));
    out.row("width", format("%u to %u", unsigned{reader.min_width}, unsigned{reader.max_width}), 4);
    out.row("decimals", format("0 to %u", unsigned{reader.max_decimals}), 4);
    out.row("type code", std::to_string(reader.type_code), 4);
    out.row("value at 0x2C", std::to_string(reader.value_2c), 4);
    out.row("value at 0x2E", std::to_string(reader.value_2e), 4);
    for (std::size_t at = 0; at < reader.bytes.size(); at += 16) {
      // The last row holds what is left: 40 bytes give rows at 0x00, 0x10 and 0x20 with 16, 16 and
      // 8 bytes.
      const std::size_t count = reader.bytes.size() - at < 16 ? reader.bytes.size() - at : 16;
      out.row(format("bytes 0x%02zX", at), hex_bytes(reader.bytes.data() + at, count), 4);
    }
  }

  const hostsim::version_view version = module.version();
  out.heading("version record");
  for (const hostsim::version_field& field : version.fields) {
    // The precision bounds the read to the view's length, because a string_view need not end in a
    // zero byte.
    const std::string name =
        format("%2d %.*s", field.index, static_cast<int>(field.name.size()), field.name.data());
    // The fields with a decoding of their own are tested before is_text, so they keep it whatever
    // that flag says.
    if (field.index == hostsim::kVersionBuildTimeField) {
      out.row(name, std::to_string(version.build_time) + " (" + utc_time(version.build_time) + ")");
    } else if (field.index == kHotfixField) {
      out.row(name, "");
      marker_rows(out, version.hotfix);
    } else if (field.index == kImageDescriptionField) {
      out.row(name, "");
      marker_rows(out, version.image_description);
    } else if (field.is_text) {
      // A missing text is told apart from an empty one, which shows as "".
      out.row(name, field.text ? quoted(*field.text) : "null address");
    } else {
      out.row(name, format("0x%016" PRIX64, field.raw));
    }
  }
  return out.take();
}

}  // namespace eurox
