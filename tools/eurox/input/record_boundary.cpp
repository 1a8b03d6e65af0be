#include "input/record_boundary.hpp"

#include <cstring>

namespace eurox {
namespace {

// One past the last CR or LF in [from, to), or 0 when there is none.
std::size_t past_last_line_break(const char* bytes, std::size_t from, std::size_t to) noexcept {
  const char* first = bytes + from;
  const char* p = bytes + to;
  while (p > first && p[-1] != '\n' && p[-1] != '\r') {
    --p;
  }
  return p > first ? static_cast<std::size_t>(p - bytes) : 0;
}

}  // namespace

std::size_t line_boundary::whole_records(std::string_view bytes) {
  const char* first = bytes.data() + searched_;
  const char* p = bytes.data() + bytes.size();
  searched_ = bytes.size();
  while (p > first && p[-1] != '\n') {
    --p;
  }
  return p > first ? static_cast<std::size_t>(p - bytes.data()) : 0;
}

void line_boundary::drop(std::size_t length) {
  searched_ = searched_ > length ? searched_ - length : 0;
}

std::size_t csv_record_boundary::whole_records(std::string_view bytes) {
  const char* const data = bytes.data();
  const std::size_t size = bytes.size();
  while (scanned_ < size) {
    if (state_ == state::after_quote) {
      // The byte after a quote inside a quoted cell.
      if (ends_quoted_cell(data[scanned_])) {
        state_ = state::outside;
        outside_from_ = scanned_;
      } else {
        state_ = state::quoted;
      }
      ++scanned_;
      continue;
    }
    const auto* quote =
        static_cast<const char*>(std::memchr(data + scanned_, '"', size - scanned_));
    if (quote == nullptr) {
      scanned_ = size;
      break;
    }
    const auto at = static_cast<std::size_t>(quote - data);
    scanned_ = at + 1;
    if (state_ == state::quoted) {
      state_ = state::after_quote;
    } else if (at == 0 || ends_quoted_cell(data[at - 1])) {
      // A quote that starts a cell (0 is always a record's start).
      outside_.emplace_back(outside_from_, at);
      state_ = state::quoted;
    }
  }
  if (state_ == state::outside) {
    if (const std::size_t end = past_last_line_break(data, outside_from_, size)) {
      return end;
    }
  }
  for (auto stretch = outside_.rbegin(); stretch != outside_.rend(); ++stretch) {
    if (const std::size_t end = past_last_line_break(data, stretch->first, stretch->second)) {
      return end;
    }
  }
  return 0;
}

void csv_record_boundary::drop(std::size_t length) {
  // Records end outside quotes, so the cut lies in a stretch outside them;
  // the stretches before it are gone.
  std::size_t kept = 0;
  for (auto& [from, to] : outside_) {
    if (to <= length) {
      continue;
    }
    outside_[kept++] = {from > length ? from - length : 0, to - length};
  }
  outside_.resize(kept);
  outside_from_ = outside_from_ > length ? outside_from_ - length : 0;
  scanned_ -= length;
}

}  // namespace eurox
