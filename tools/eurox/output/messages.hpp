// Texts for standard error: a refused field, the host's failure reports, and
// the tool's own complaints, all prefixed the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/visible_text.hpp"
#include "field/field_outcome.hpp"
#include "hostsim/host.hpp"
#include "hostsim/status.hpp"

namespace eurox {

inline constexpr std::string_view kProgramName = "eurox";

// What a status means, for every code the module or the host returns.
std::string_view status_meaning(hostsim::status status) noexcept;

// What a refusal is named by, in messages, the summary and --json: the
// check's reason, or what the status means.
std::string refusal_reason_text(outcome_kind kind, hostsim::status status, std::string_view check);

// Appends "SOURCE:LINE: 0xSSSSSSSS: <meaning>: <field>\n". `detail`, when not
// empty, follows the meaning after a comma; `hint`, when not empty, follows
// the field in parentheses. The field is shown with its invisible bytes
// spelled out (see visible_text); `whole_length`, when given, is the length
// of a field of which `field` holds the first bytes.
void append_field_message(std::string& out, std::string_view source, std::uint64_t line,
                          hostsim::status status, std::string_view field,
                          field_bytes kind = field_bytes::utf8, std::string_view detail = {},
                          std::string_view hint = {},
                          std::size_t whole_length = std::string_view::npos);

// Appends "SOURCE:LINE: <what>: <field>\n" for a refusal of the tool's own.
void append_tool_refusal(std::string& out, std::string_view source, std::uint64_t line,
                         std::string_view what, std::string_view field, field_bytes kind,
                         std::size_t whole_length = std::string_view::npos);

// Appends "SOURCE:LINE: <field>: <why>\n" for a field refused because it
// means something else than it would be read as.
void append_field_first_refusal(std::string& out, std::string_view source, std::uint64_t line,
                                std::string_view field, field_bytes kind, std::string_view why,
                                std::size_t whole_length = std::string_view::npos);

// Appends "SOURCE:LINE: <text>\n": the text already shows its fields visibly.
void append_tool_message(std::string& out, std::string_view source, std::uint64_t line,
                         std::string_view text);

// "3 of 1,204 fields refused": counts with thousands separators.
std::string refused_summary(std::uint64_t refused, std::uint64_t fields);

// 1204 -> "1,204".
std::string grouped_count(std::uint64_t count);

// Writes "eurox: host failure report: code C, detail D (<what C stands
// for>)\n" for a report_failure call of the module, allocating nothing.
void report_host_failure(const hostsim::failure_report& report) noexcept;

// Writes "eurox: <text>\n" to standard error at once, allocating nothing.
void print_error(std::string_view text) noexcept;

// Writes bytes to standard error at once.
void write_stderr(std::string_view bytes) noexcept;

}  // namespace eurox
