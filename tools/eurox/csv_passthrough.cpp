#include "csv_passthrough.hpp"

#include <charconv>
#include <cstring>
#include <exception>

namespace eurox {
namespace {

constexpr char kQuote = '"';

bool is_line_break(char c) noexcept {
  return c == '\r' || c == '\n';
}

// Nothing counts as padding: a cell's blanks are its own and reach the reader.
int never_space(unsigned char) {
  return 0;
}

}  // namespace

std::optional<std::size_t> column_number(std::string_view token) {
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), number);
  if (token.empty() || error != std::errc() || end != token.data() + token.size() || number == 0) {
    return std::nullopt;
  }
  return number;
}

csv_passthrough::csv_passthrough(field_reader& reader, const csv_settings& settings,
                                 std::string_view source)
    : reader_(reader), settings_(settings), source_(source) {
  set_up_parser();
  if (!settings_.header) {
    chosen_ = choose_columns(settings_.columns, {}, source_);
    columns_known_ = true;
  }
}

csv_passthrough::csv_passthrough(field_reader& reader, char delimiter,
                                 const std::vector<bool>& chosen, std::string_view source,
                                 std::uint64_t first_line)
    : reader_(reader),
      settings_{delimiter, false, {}},
      source_(source),
      line_(first_line),
      record_line_(first_line),
      chosen_(chosen),
      columns_known_(true) {
  set_up_parser();
}

void csv_passthrough::set_up_parser() {
  if (csv_init(&parser_, 0) != 0) {
    throw csv_input_error("cannot set up the CSV parser");
  }
  csv_set_delim(&parser_, static_cast<unsigned char>(settings_.delimiter));
  csv_set_quote(&parser_, static_cast<unsigned char>(kQuote));
  csv_set_space_func(&parser_, never_space);
}

csv_passthrough::~csv_passthrough() {
  csv_free(&parser_);
}

bool csv_passthrough::selected(std::size_t column) const noexcept {
  return column < chosen_.size() && chosen_[column];
}

std::vector<bool> choose_columns(const std::vector<std::string>& tokens,
                                 const std::vector<std::string>& header_names,
                                 std::string_view source) {
  std::vector<bool> chosen;
  for (const std::string& token : tokens) {
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < header_names.size() && !index; ++i) {
      if (header_names[i] == token) {
        index = i;
      }
    }
    if (!index) {
      if (const std::optional<std::size_t> number = column_number(token)) {
        index = *number - 1;
      }
    }
    if (!index) {
      throw csv_input_error(std::string(source) + ": no column named \"" + token +
                            "\" in the header");
    }
    if (chosen.size() <= *index) {
      chosen.resize(*index + 1, false);
    }
    chosen[*index] = true;
  }
  return chosen;
}

// No exception may cross libcsv's C frames: the callbacks keep it for parse().
void csv_passthrough::on_field(void* content, std::size_t length, void* self) {
  auto* passthrough = static_cast<csv_passthrough*>(self);
  if (passthrough->failure_) {
    return;
  }
  try {
    passthrough->field_ended(content != nullptr
                                 ? std::string_view(static_cast<const char*>(content), length)
                                 : std::string_view());
  } catch (...) {
    passthrough->failure_ = std::current_exception();
  }
}

void csv_passthrough::on_record(int /*terminator*/, void* self) {
  auto* passthrough = static_cast<csv_passthrough*>(self);
  if (passthrough->failure_) {
    return;
  }
  try {
    passthrough->record_ended();
  } catch (...) {
    passthrough->failure_ = std::current_exception();
  }
}

void csv_passthrough::rethrow_failure() const {
  if (failure_) {
    std::rethrow_exception(failure_);
  }
}

void csv_passthrough::field_ended(std::string_view content) {
  const std::size_t column = column_++;
  const bool header_row = !columns_known_;
  if (header_row) {
    header_names_.emplace_back(content);
  }
  // pending_ holds the input from pending_offset_ up to the byte that ends
  // this field, which is not in it yet.
  if (header_row || !selected(column)) {
    out_->append(pending_);
  } else {
    out_->append(pending_, 0, static_cast<std::size_t>(field_start_ - pending_offset_));
    cell_text_.clear();
    ++cells_read_;
    if (!reader_.read(content, field_place{source_, record_line_}, cell_text_, *messages_)) {
      ++cells_refused_;
    }
    if (cell_text_.find(settings_.delimiter) == std::string::npos &&
        cell_text_.find(kQuote) == std::string::npos) {
      out_->append(cell_text_);
    } else {
      out_->push_back(kQuote);
      for (char c : cell_text_) {
        if (c == kQuote) {
          out_->push_back(kQuote);
        }
        out_->push_back(c);
      }
      out_->push_back(kQuote);
    }
  }
  pending_.clear();
  pending_offset_ = field_end_;
  field_start_ = field_end_ + 1;
}

void csv_passthrough::record_ended() {
  in_record_ = false;
  column_ = 0;
  if (!columns_known_) {
    chosen_ = choose_columns(settings_.columns, header_names_, source_);
    columns_known_ = true;
    header_names_.clear();
  }
  ++record_;
}

void csv_passthrough::parse(const char* bytes, std::size_t length) {
  const std::size_t parsed = csv_parse(&parser_, bytes, length, on_field, on_record, this);
  rethrow_failure();
  if (parsed != length) {
    throw csv_input_error(source_ + ": " + ::csv_strerror(::csv_error(&parser_)));
  }
}

void csv_passthrough::feed(std::string_view bytes, std::string& out, std::string& messages) {
  out_ = &out;
  messages_ = &messages;
  const char delimiter = settings_.delimiter;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    // libcsv skips line breaks between records; anything else starts one.
    if (!in_record_ && !is_line_break(c)) {
      in_record_ = true;
      field_start_ = offset_;
      record_line_ = line_;
    }
    if (c == delimiter || is_line_break(c)) {
      field_end_ = offset_;
      parse(&c, 1);
      pending_.push_back(c);
      ++offset_;
      if (c == '\n') {
        ++line_;
      }
      ++i;
      continue;
    }
    // No field can end inside a run without delimiters and line breaks.
    std::size_t j = i + 1;
    while (j < bytes.size() && bytes[j] != delimiter && !is_line_break(bytes[j])) {
      ++j;
    }
    pending_.append(bytes.data() + i, j - i);
    parse(bytes.data() + i, j - i);
    offset_ += j - i;
    i = j;
  }
  out_ = nullptr;
  messages_ = nullptr;
}

void csv_passthrough::finish(std::string& out, std::string& messages) {
  out_ = &out;
  messages_ = &messages;
  field_end_ = offset_;
  const int finished = csv_fini(&parser_, on_field, on_record, this);
  rethrow_failure();
  if (finished != 0) {
    throw csv_input_error(source_ + ": " + ::csv_strerror(::csv_error(&parser_)));
  }
  out.append(pending_);
  pending_.clear();
  out_ = nullptr;
  messages_ = nullptr;
}

}  // namespace eurox
