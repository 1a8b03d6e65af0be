// The reader's one-pass cleaning against the steps it stands for: a copy, the
// swap of '.' and ',', and squeeze_chars with ",$%) ". Inputs sit in heap
// blocks of exactly their size, so a read past the n bytes shows under ASan.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "euro/field_cleaning.hpp"
#include "text/field.hpp"

namespace morvanel {
namespace {

struct reference_cleaning {
  std::string text;
  bool parenthesis_after_first;
};

reference_cleaning clean_by_steps(std::string_view field) {
  std::string work(field);
  for (char& c : work) {
    c = c == '.' ? ',' : c == ',' ? '.' : c;
  }
  auto* bytes = reinterpret_cast<unsigned char*>(work.data());
  const std::int32_t kept =
      squeeze_chars(bytes, static_cast<std::int32_t>(work.size()), ",$%) ", 5);
  work.resize(static_cast<std::size_t>(kept));
  const std::string_view after_first = work.empty() ? "" : std::string_view(work).substr(1);
  return {work, after_first.find('(') != std::string_view::npos};
}

void expect_as_by_steps(std::string_view field) {
  const auto n = static_cast<std::int32_t>(field.size());
  auto input = std::make_unique<unsigned char[]>(field.size());
  std::memcpy(input.get(), field.data(), field.size());
  unsigned char work[kMostCleanedBytes];
  const cleaned_field cleaned = clean_field(work, input.get(), n);

  const reference_cleaning expected = clean_by_steps(field);
  ASSERT_EQ(cleaned.length, static_cast<std::int32_t>(expected.text.size())) << field;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(work), expected.text.size()), expected.text)
      << field;
  if (cleaned.length > 0) {
    EXPECT_EQ(cleaned.parenthesis_after_first, expected.parenthesis_after_first) << field;
  }
}

TEST(FieldCleaning, AgreesWithSwapAndSqueeze) {
  const std::string_view fields[] = {
      "1.234.567,89", "(1.234,56)", "-1.234,56", " 12,50", "   7.305,10", "12,5%", "$ 1.000",
      "1,234.56", ".$%) ", "(", "((5", "-(5)", "12(3", "(-5)", "1.234,56-", "-,", "-.", "x",
      "\x80\xFF\x00 1", "0,00",
      // The most the pass takes: 32 bytes all kept, 32 all '(', 32 all taken out.
      "12345678901234567890123456789012", "((((((((((((((((((((((((((((((((",
      "................................", "(1.2.3.4.5.6.7.8.9.0.1.2.3.4.5.6"};
  for (std::string_view field : fields) {
    expect_as_by_steps(field);
  }
}

// Every byte value at the first, a middle and the last of 32 positions.
TEST(FieldCleaning, EveryByteValueAtEitherEndAndInside) {
  for (int value = 0; value < 256; ++value) {
    for (std::size_t at : {0, 15, 31}) {
      std::string field = "(1.234,5$ %)-0(9,8.7 6,5.4)3-2,1";
      field[at] = static_cast<char>(value);
      expect_as_by_steps(field);
      expect_as_by_steps(std::string_view(field).substr(0, at + 1));
    }
  }
}

}  // namespace
}  // namespace morvanel
