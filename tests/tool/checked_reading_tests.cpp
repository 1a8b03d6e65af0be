// The checked reading on its own: what each rewrite makes of a field, and
// the reason given for each way a '.' or ',' would be misread.
#include "field/checked_reading.hpp"

#include <gtest/gtest.h>

#include <string>

#include "param_name.hpp"

namespace {

// One field and what rewrite_checked must make of it; name becomes part of the test's name through
// test_names::param_name.
struct rewrite_case {
  const char* name;
  std::string field;
  const char* rewritten;  // nullptr: left as it is
};

class CheckedRewrite : public ::testing::TestWithParam<rewrite_case> {};

// Checks the return value and the output string together, since a caller needs both to know which
// text to use.
TEST_P(CheckedRewrite, GivesTheTextTheModuleReads) {
  // A marker that no case expects as its result: if it is still there after a false return, the
  // function left out alone, neither clearing it nor copying the field into it.
  std::string out = "untouched";
  const bool changed = eurox::rewrite_checked(GetParam().field, eurox::utf8_signs(), out);
  if (GetParam().rewritten == nullptr) {
    EXPECT_FALSE(changed) << out;
    EXPECT_EQ(out, "untouched");
  } else {
    EXPECT_TRUE(changed);
    EXPECT_EQ(out, GetParam().rewritten);
  }
}

// The expected texts fix every blank. A trailing minus moves to just before the number, behind a
// leading euro sign, and blanks around it stay: " 9,90 - " keeps one from each side of the minus
// and ends in two. EUR in front goes without its blank, so "  EUR 12,50" starts with three; a
// currency behind takes the blank before it along. The nullptr cases are near misses: no digits,
// EUR inside a longer word, a second sign as in "-5-", or a no-break space without a digit after
// it.
INSTANTIATE_TEST_SUITE_P(
    Rewrites, CheckedRewrite,
    ::testing::Values(rewrite_case{"TrailingMinus", "1.234,56-", "-1.234,56"},
                      rewrite_case{"TrailingMinusAfterBlanks", " 9,90 - ", " -9,90  "},
                      rewrite_case{"TrailingMinusBehindTheEuroSign", "€ 9,90-", "€ -9,90"},
                      rewrite_case{"TrailingMinusBeforeTheDecimals", ",5-", "-,5"},
                      rewrite_case{"EuroSignAfter", "-123,45 €", "-123,45"},
                      rewrite_case{"EurAfter", "12,50EUR", "12,50"},
                      rewrite_case{"EurAfterInLowerCase", "12,50 eur", "12,50"},
                      rewrite_case{"EurBefore", "  EUR 12,50", "   12,50"},
                      rewrite_case{"EurBeforeTheSign", "EUR-5", "-5"},
                      rewrite_case{"CurrencyThenTrailingMinus", "1.234,56- EUR", "-1.234,56"},
                      rewrite_case{"ParenthesesThenEuroSign", "(5) €", "(5)"},
                      rewrite_case{"NoBreakSpace", "1\u00A0234\u00A0567,8", "1 234 567,8"},
                      rewrite_case{"NarrowAndThinSpaces", "1\u202F234\u2009567", "1 234 567"},
                      rewrite_case{"AllAtOnce", "1\u00A0234,56- €", "-1 234,56"},
                      rewrite_case{"PlainNumber", "1.234,56", nullptr},
                      rewrite_case{"EurAlone", "EUR", nullptr},
                      rewrite_case{"EuroSignAfterNoDigits", "€ EUR", nullptr},
                      rewrite_case{"EurInAWord", "EURO 5", nullptr},
                      rewrite_case{"EurAfterAWord", "BEUR", nullptr},
                      rewrite_case{"EurAfterLetters", "5 TEUR", nullptr},
                      rewrite_case{"LeadingAndTrailingMinus", "-5-", nullptr},
                      rewrite_case{"TwoTrailingMinuses", "5--", nullptr},
                      rewrite_case{"MinusAfterParentheses", "(5)-", nullptr},
                      rewrite_case{"MinusAlone", "-", nullptr},
                      rewrite_case{"MinusAfterLetters", "abc-", nullptr},
                      rewrite_case{"NoBreakSpaceAtTheEnd", "5\u00A0", nullptr},
                      rewrite_case{"NoBreakSpaceBeforeALetter", "5\u00A0x", nullptr}),
    test_names::param_name);

// A text and the exact reason misreading must give for it.
struct misreading_case {
  const char* name;
  std::string text;
  const char* reason;  // nullptr: read as meant
};

class CheckedMisreading : public ::testing::TestWithParam<misreading_case> {};

TEST_P(CheckedMisreading, NamesWhyTheModuleWouldReadAnotherNumber) {
  // An empty reason stands for a text that is read as meant. The nullptr is turned into "" first,
  // because building a std::string from a null pointer is undefined.
  EXPECT_EQ(std::string(eurox::misreading(GetParam().text, eurox::utf8_signs())),
            GetParam().reason == nullptr ? "" : GetParam().reason);
}

// These three reasons are each expected by several cases; the others are spelled out where they
// are used once.
constexpr const char* kTwoDigits = "a '.' before two digits is a decimal point, not a group mark";
constexpr const char* kOneDigit = "a '.' before one digit is a decimal point, not a group mark";
constexpr const char* kNoDigitAround = "a '.' without a digit on each side is no group mark";

// What counts is the number of digits on each side of a '.'. "1.234.56" fails for its last group
// of two, "1.23.456" for its inner one, and "1234.567" for the four digits in front although three
// follow. In "1.5E3" the count ends at the E, which leaves one digit. "0.123" has the shape of a
// group, so the lone 0 needs a reason of its own. "31.12.2024" must be named a date rather than a
// bad group. In "Nr. 5" and "." the '.' draws no reason, while "1." does.
INSTANTIATE_TEST_SUITE_P(
    Reasons, CheckedMisreading,
    ::testing::Values(
        misreading_case{"Grouped", "€ -1.234.567,89", nullptr},
        misreading_case{"GroupedInParentheses", "(1.234)", nullptr},
        misreading_case{"Exponent", "1,5E3", nullptr},
        misreading_case{"DollarAndPercent", "$ 1.000 %", nullptr},
        misreading_case{"Letters", "Nr. 5", nullptr}, misreading_case{"NoDigits", ".", nullptr},
        misreading_case{"DecimalPoint", "370.00", kTwoDigits},
        misreading_case{"NegativeDecimalPoint", "-5.00", kTwoDigits},
        misreading_case{"LastGroupShort", "1.234.56", kTwoDigits},
        misreading_case{"OneDecimal", "1.5", kOneDigit},
        misreading_case{"ExponentAfterADecimalPoint", "1.5E3", kOneDigit},
        misreading_case{"BlankThenDecimalPoint", "1 234.56", kTwoDigits},
        misreading_case{"FourDigitsAfter", "12.3456",
                        "a '.' before more than three digits is no group mark"},
        misreading_case{"ShortInnerGroup", "1.23.456",
                        "a '.' before fewer than three digits is no group mark"},
        misreading_case{"LongFirstGroup", "1234.567",
                        "a '.' after more than three digits is no group mark"},
        misreading_case{"LoneZero", "0.123",
                        "a '.' after a lone 0 is a decimal point, not a group mark"},
        misreading_case{"LeadingZero", "01.234", "a '.' after a leading 0 is no group mark"},
        misreading_case{"Date", "31.12.2024", "a date, not a number"},
        misreading_case{"ShortDate", "1.1.24", "a date, not a number"},
        misreading_case{"TrailingDot", "1.", kNoDigitAround},
        misreading_case{"LeadingDot", "-.5", kNoDigitAround},
        misreading_case{"TwoDots", "1..234", kNoDigitAround},
        misreading_case{"EnglishForm", "1,234.56",
                        "a ',' before a '.': the English form, ',' groups thousands and '.' marks "
                        "the decimals"},
        misreading_case{"TwoCommas", "1,234,567",
                        "more than one ',': the English form groups thousands by ','"}),
    test_names::param_name);

}  // namespace
