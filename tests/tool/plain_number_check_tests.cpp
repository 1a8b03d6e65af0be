// The plain European number of strict mode: what it accepts, and the reason
// it gives for each way a field departs from it.
#include "field/plain_number_check.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "param_name.hpp"

namespace {

using namespace std::string_literals;

// One field and the verdict expected for it. `field` is a std::string and not a C string because a
// field may hold a NUL byte: "5\0"s has two bytes, and as a const char* it would end after the 5.
struct plain_case {
  const char* name;
  std::string field;
  const char* problem;  // nullptr when the field is plain
};

class PlainNumber : public ::testing::TestWithParam<plain_case> {};

TEST_P(PlainNumber, IsAcceptedOrNamesWhatIsOff) {
  const std::optional<std::string> problem = eurox::plain_number_problem(GetParam().field);
  if (GetParam().problem == nullptr) {
    // The streamed `*problem` is evaluated only when the expectation fails, which is exactly when
    // the optional holds a reason, so an empty optional is not dereferenced.
    EXPECT_FALSE(problem.has_value()) << *problem;
  } else {
    // value_or gives a field that was wrongly accepted a printable text. "(plain)" equals none of
    // the expected reasons, so the comparison fails and shows what happened.
    EXPECT_EQ(problem.value_or("(plain)"), GetParam().problem);
  }
}

// Dots or single blanks may group thousands, so "1.234" counts as a grouped 1234 and not as a
// decimal fraction. Empty and blank fields belong here too, because a missing value is no
// departure from the plain form.
INSTANTIATE_TEST_SUITE_P(
    Plain, PlainNumber,
    ::testing::Values(
        plain_case{"Grouped", "1.234.567,89", nullptr},
        plain_case{"NotGrouped", "1234567,89", nullptr},
        plain_case{"EuroSignAndBlanks", "  € 1.234,56  ", nullptr},
        plain_case{"Parentheses", "(99,95)", nullptr}, plain_case{"Minus", "- 0,5", nullptr},
        plain_case{"EuroThenMinus", "€-5", nullptr}, plain_case{"Percent", "12,5 %", nullptr},
        plain_case{"PercentInParentheses", "(12,5%)", nullptr},
        plain_case{"LoneDotGroupsThousands", "1.234", nullptr}, plain_case{"Zero", "0", nullptr},
        plain_case{"Plus", "+1,23", nullptr}, plain_case{"EuroThenPlus", "€ +5", nullptr},
        plain_case{"BlankGroups", "-123 456,78", nullptr},
        plain_case{"BlankGroupsThreeTimes", "1 234 567", nullptr},
        plain_case{"BlankFieldIsMissing", "   ", nullptr}, plain_case{"EmptyField", "", nullptr}),
    test_names::param_name);

// One reason is expected for each field, even where several might apply: "1 234.567" mixes blank
// and dot groups and is reported for its dot. Each text must match in full, so rewording a reason
// in the checker means changing it here as well.
INSTANTIATE_TEST_SUITE_P(
    Refused, PlainNumber,
    ::testing::Values(
        plain_case{"EnglishDecimals", "-5.00", "'.' not between groups of three digits"},
        plain_case{"Date", "31.12.2024", "'.' not between groups of three digits"},
        plain_case{"LongFirstGroup", "1234.567", "'.' not between groups of three digits"},
        plain_case{"TrailingDot", "1.", "'.' not between groups of three digits"},
        plain_case{"LeadingZeroGroup", "0.123", "leading zero before '.'"},
        plain_case{"TrailingMinus", "9,90-", "trailing minus"},
        plain_case{"TrailingMinusAfterBlank", "9,90 -", "trailing minus"},
        plain_case{"EnglishGrouping", "1,234.56", "'.' after the decimal ','"},
        plain_case{"CommaWithoutDecimals", "5,", "',' without decimals"},
        plain_case{"TwoCommas", "1,2,3", "more than one ','"},
        plain_case{"NoIntegerDigits", ",5", "no digit before ','"},
        plain_case{"SignOnly", "-", "no digits"}, plain_case{"EuroSignOnly", "€", "no digits"},
        plain_case{"EuroAfterNumber", "4.093,32 €", "euro sign after the number"},
        plain_case{"EuroAfterSign", "-€1.234,56", "euro sign after the sign"},
        plain_case{"EuroTwice", "€€5", "euro sign given twice"},
        plain_case{"Letters", "EUR 12,50", "letters 'EUR' in the number"},
        plain_case{"SignTwice", "--5", "sign given twice"},
        plain_case{"UnclosedParenthesis", "(5", "'(' without ')'"},
        plain_case{"UnopenedParenthesis", "5)", "')' without '('"},
        plain_case{"BlankNotBeforeThreeDigits", "1 23,4", "blank inside the number"},
        plain_case{"BlankAfterFourDigits", "1234 567", "blank inside the number"},
        plain_case{"BlankBeforeFourDigits", "1 2345", "blank inside the number"},
        plain_case{"BlankAndDotGroups", "1 234.567", "'.' not between groups of three digits"},
        plain_case{"LeadingZeroBeforeBlankGroup", "0 123", "leading zero before a group"},
        plain_case{"PlusAndMinus", "+-5", "sign given twice"},
        plain_case{"NonBreakingSpace", "1\u00A0234,56",
                   "invisible character <U+00A0> in the number"},
        plain_case{"Dollar", "$5", "'$' is not part of a plain number"},
        plain_case{"Nul", "5\0"s, "'\\0' is not part of a plain number"},
        plain_case{"InvalidByte", "5\xFF", "'\\xFF' is not part of a plain number"}),
    test_names::param_name);

TEST(PlainNumber, TakesTheEuroSignInTheFieldsEncoding) {
  // The second argument gives the bytes that stand for the euro sign. The literal is split after
  // \x80 because a hexadecimal escape takes every hex digit that follows, and the 1 of the number
  // would become part of it.
  EXPECT_TRUE(
      eurox::is_plain_number("\x80"
                             "1.234,56",
                             "\x80"));
  EXPECT_EQ(eurox::plain_number_problem("1,5\x80", "\x80").value_or("(plain)"),
            "euro sign after the number");
}

}  // namespace

// The quick test of the bare form agrees with the whole scan: on every field
// of one to six pieces of digits, marks, signs, parentheses and euro signs,
// exactly (the empty field, a missing value, is plain but not bare); with
// blanks and '%' too, a field may be plain without being bare, never bare
// without being plain.
TEST(PlainNumber, BareFormAgreesWithTheWholeScan) {
  // Calls `check` on every sequence of zero to `most` pieces, the empty field first, depth first.
  // Nine pieces and a length of six give 597,871 fields, so one more piece or step of length makes
  // the test much slower.
  const auto each_field = [](const std::vector<std::string>& pieces, std::size_t most, auto check) {
    std::string field;
    // A lambda cannot call itself by name, so it receives itself as `self`; `extend(extend, 0)`
    // starts the recursion.
    const auto extend = [&](auto& self, std::size_t count) -> void {
      check(field);
      if (count == most) {
        return;
      }
      for (const std::string& piece : pieces) {
        field.append(piece);
        self(self, count + 1);
        // All levels share one string, so the piece must come off again before the next is tried.
        // It is cut by its own size, since the UTF-8 euro sign takes three bytes.
        field.resize(field.size() - piece.size());
      }
    };
    extend(extend, 0);
  };
  // Without blanks and '%' the two tests must agree both ways. A failing ASSERT returns from this
  // lambda only, so the enumeration goes on and reports the other fields that differ.
  each_field({"0", "5", ".", ",", "-", "+", "(", ")", "\xE2\x82\xAC"}, 6,
             [](const std::string& field) {
               if (!field.empty()) {
                 ASSERT_EQ(eurox::is_bare_plain_number(field),
                           !eurox::plain_number_problem(field).has_value())
                     << "'" << field << "'";
               }
             });
  // Only one direction is required here: a bare field must be plain. A field such as "12,5 %" is
  // plain, and the quick test is free to say no to it.
  each_field({"0", "5", ".", ",", "-", "(", ")", "\xE2\x82\xAC", " ", "%"}, 5,
             [](const std::string& field) {
               if (eurox::is_bare_plain_number(field)) {
                 ASSERT_FALSE(eurox::plain_number_problem(field).has_value())
                     << "'" << field << "'";
               }
             });
  // Longer fields of the same pieces, drawn at random.
  std::mt19937 random(20261225);
  // "123" as a single piece makes valid groups of three far more likely in a random field, and "x"
  // brings in a character that no plain number contains.
  const std::vector<std::string> pieces = {"0", "5", "123",          ".", ",", "-", "+", "(", ")",
                                           " ", "%", "\xE2\x82\xAC", "x"};
  for (int i = 0; i < 200000; ++i) {
    std::string field;
    // The length is drawn once, from 1 to 12 pieces. With pieces of up to three bytes, a field
    // reaches at most 36 bytes.
    for (std::size_t n = 1 + random() % 12; n > 0; --n) {
      field += pieces[random() % pieces.size()];
    }
    if (eurox::is_bare_plain_number(field)) {
      ASSERT_FALSE(eurox::plain_number_problem(field).has_value()) << "'" << field << "'";
    }
  }
  // A one-byte euro sign of another encoding, which might also be a digit's
  // neighbour.
  const std::string signs[] = {"\xA4", "E"};
  // Both functions get the same two signs, so "E5" and "\xA4" before a 5 are judged with each as a
  // euro sign. With no blank or '%' among the pieces, the agreement must again be exact.
  each_field({"0", "5", ".", ",", "-", "(", ")", "\xA4", "E"}, 5, [&](const std::string& field) {
    if (!field.empty()) {
      ASSERT_EQ(eurox::is_bare_plain_number(field, signs),
                !eurox::plain_number_problem(field, signs).has_value())
          << "'" << field << "'";
    }
  });
}
