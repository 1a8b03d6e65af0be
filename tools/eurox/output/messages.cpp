/*
 * Builds the texts for standard error and writes some of them. The append functions add one
 * finished line to the caller's string, starting with append_place and showing a field through
 * append_visible with kMostShownFieldBytes as its limit. report_host_failure and print_error
 * instead put their line together in a stack buffer and send it through write_stderr, so they need
 * no free memory.
 */
#include "output/messages.hpp"

#include <unistd.h>

#include <charconv>
#include <cstring>

#include "common/decimal_text.hpp"
#include "common/fd_write.hpp"
#include "common/hex_text.hpp"

namespace eurox {
namespace {

// The code a module passes to report_failure when an allocation yields nothing.
constexpr std::int32_t kAllocationFailed = hostsim::failure_code::allocation_failed;

void append_place(std::string& out, std::string_view source, std::uint64_t line) {
  out.append(source);
  out.push_back(':');
  append_decimal(out, line);
  out.append(": ");
}

}  // namespace

std::string_view status_meaning(hostsim::status status) noexcept {
  // The host names every code the module returns and every refusal of its own.
  return hostsim::status_text(status);
}

// Only the two kinds named here use the check's text; every other kind is named by its status. The
// result is a string of its own, so it may outlive the view passed in.
std::string refusal_reason_text(outcome_kind kind, hostsim::status status, std::string_view check) {
  switch (kind) {
    case outcome_kind::refused_by_check:
      return std::string("not a plain European number: ").append(check);
    case outcome_kind::not_as_meant:
      return std::string(check);
    default:
      return std::string(status_meaning(status));
  }
}

void append_field_message(std::string& out, std::string_view source, std::uint64_t line,
                          hostsim::status status, std::string_view field, field_bytes kind,
                          std::string_view detail, std::string_view hint,
                          std::size_t whole_length) {
  append_place(out, source, line);
  append_hex(out, status, 8);
  out.append(": ");
  out.append(status_meaning(status));
  if (!detail.empty()) {
    out.append(", ");
    out.append(detail);
  }
  out.append(": ");
  append_visible(out, field, kind, kMostShownFieldBytes, whole_length);
  if (!hint.empty()) {
    out.append(" (").append(hint).push_back(')');
  }
  out.push_back('\n');
}

void append_tool_refusal(std::string& out, std::string_view source, std::uint64_t line,
                         std::string_view what, std::string_view field, field_bytes kind,
                         std::size_t whole_length) {
  append_place(out, source, line);
  out.append(what);
  out.append(": ");
  append_visible(out, field, kind, kMostShownFieldBytes, whole_length);
  out.push_back('\n');
}

void append_field_first_refusal(std::string& out, std::string_view source, std::uint64_t line,
                                std::string_view field, field_bytes kind, std::string_view why,
                                std::size_t whole_length) {
  append_place(out, source, line);
  append_visible(out, field, kind, kMostShownFieldBytes, whole_length);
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
  // Commas go in from the right, so the positions still to come do not shift. 1234567 gets one at
  // 4, then at 1, giving 1,234,567; with 204, `at` starts at 3 and nothing is inserted.
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, 1, ',');
  }
  return digits;
}

std::string refused_summary(std::uint64_t refused, std::uint64_t fields) {
  // The noun follows the total, not the refused count: "1 of 1 field", but "1 of 2 fields" and "0
  // of 0 fields".
  return grouped_count(refused) + " of " + grouped_count(fields) +
         (fields == 1 ? " field refused" : " fields refused");
}

void report_host_failure(const hostsim::failure_report& report) noexcept {
  // Called from within a host service, perhaps because memory ran out: the
  // message is put together on the stack.
  char line[160];
  char* at = line;
  const auto put = [&](std::string_view piece) {
    const std::size_t room = static_cast<std::size_t>(line + sizeof line - at);
    // A piece longer than the room left is cut, so `at` never passes the end of the buffer.
    const std::size_t taken = piece.size() < room ? piece.size() : room;
    std::memcpy(at, piece.data(), taken);
    at += taken;
  };
  const auto put_decimal = [&](std::int32_t value) {
    // With too little room to_chars returns the end it was given, which also keeps `at` within the
    // buffer.
    at = std::to_chars(at, line + sizeof line, value).ptr;
  };
  put(kProgramName);
  put(": host failure report: code ");
  put_decimal(report.code);
  put(", detail ");
  put_decimal(report.detail);
  if (report.code == kAllocationFailed) {
    put(" (an allocation yielded no memory)");
  }
  // Even with two numbers of 11 characters the line comes to 99 bytes, so this newline is never
  // cut off.
  put("\n");
  write_stderr(std::string_view(line, static_cast<std::size_t>(at - line)));
}

void write_stderr(std::string_view bytes) noexcept {
  // Nowhere is left to complain to when this fails.
  (void)write_all(STDERR_FILENO, bytes);
}

void print_error(std::string_view text) noexcept {
  // One write, so that lines from two threads do not mix; put together on
  // the stack, so that running out of memory can still be said.
  char line[1024];
  const std::size_t prefix = kProgramName.size() + 2;
  // The prefix "eurox: " takes 7 bytes and the newline 1, so a text of up to 1016 bytes fits.
  if (prefix + text.size() + 1 <= sizeof line) {
    std::memcpy(line, kProgramName.data(), kProgramName.size());
    std::memcpy(line + kProgramName.size(), ": ", 2);
    std::memcpy(line + prefix, text.data(), text.size());
    line[prefix + text.size()] = '\n';
    write_stderr(std::string_view(line, prefix + text.size() + 1));
    return;
  }
  // A longer text goes out in four calls, still without allocating.
  write_stderr(kProgramName);
  write_stderr(": ");
  write_stderr(text);
  write_stderr("\n");
}

}  // namespace eurox
