#include "output/messages.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "common/hex_text.hpp"

namespace eurox {
namespace {

// The code a module passes to report_failure when an allocation yields nothing.
constexpr std::int32_t kAllocationFailed = hostsim::failure_code::allocation_failed;

void append_decimal(std::string& out, std::int64_t value) {
  char text[24];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  (void)error;
  out.append(text, end);
}

void append_place(std::string& out, std::string_view source, std::uint64_t line) {
  out.append(source);
  out.push_back(':');
  append_decimal(out, static_cast<std::int64_t>(line));
  out.append(": ");
}

}  // namespace

std::string_view status_meaning(hostsim::status status) noexcept {
  // The host names every code the module returns and every refusal of its own.
  return hostsim::status_text(status);
}

void append_field_message(std::string& out, std::string_view source, std::uint64_t line,
                          hostsim::status status, std::string_view field, field_bytes kind,
                          std::string_view detail, std::string_view hint) {
  append_place(out, source, line);
  append_hex(out, status, 8);
  out.append(": ");
  out.append(status_meaning(status));
  if (!detail.empty()) {
    out.append(", ");
    out.append(detail);
  }
  out.append(": ");
  append_visible(out, field, kind);
  if (!hint.empty()) {
    out.append(" (").append(hint).push_back(')');
  }
  out.push_back('\n');
}

void append_tool_refusal(std::string& out, std::string_view source, std::uint64_t line,
                         std::string_view what, std::string_view field, field_bytes kind) {
  append_place(out, source, line);
  out.append(what);
  out.append(": ");
  append_visible(out, field, kind);
  out.push_back('\n');
}

void append_field_first_refusal(std::string& out, std::string_view source, std::uint64_t line,
                                std::string_view field, field_bytes kind, std::string_view why) {
  append_place(out, source, line);
  append_visible(out, field, kind);
  out.append(": ");
  out.append(why);
  out.push_back('\n');
}

void append_tool_message(std::string& out, std::string_view source, std::uint64_t line,
                         std::string_view text) {
  append_place(out, source, line);
  out.append(text);
  out.push_back('\n');
}

std::string grouped_count(std::uint64_t count) {
  std::string digits = std::to_string(count);
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, 1, ',');
  }
  return digits;
}

std::string refused_summary(std::uint64_t refused, std::uint64_t fields) {
  return grouped_count(refused) + " of " + grouped_count(fields) +
         (fields == 1 ? " field refused" : " fields refused");
}

std::string failure_report_message(std::int32_t code, std::int32_t detail) {
  std::string text(kProgramName);
  text.append(": host failure report: code ");
  append_decimal(text, code);
  text.append(", detail ");
  append_decimal(text, detail);
  if (code == kAllocationFailed) {
    text.append(" (an allocation yielded no memory)");
  }
  text.push_back('\n');
  return text;
}

void report_host_failure(const hostsim::failure_report& report) {
  write_stderr(failure_report_message(report.code, report.detail));
}

void write_stderr(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;  // nowhere left to complain to
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void print_error(std::string_view text) {
  std::string line(kProgramName);
  line.append(": ");
  line.append(text);
  line.push_back('\n');
  write_stderr(line);
}

}  // namespace eurox
