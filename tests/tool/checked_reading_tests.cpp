// The checked reading's misreading check on its own: the reason given for
// each way a '.' or ',' would be misread (its rewrites: number_form_tests).
#include "field/checked_reading.hpp"

#include <gtest/gtest.h>

#include <string>

#include "param_name.hpp"

namespace {

struct misreading_case {
  const char* name;
  std::string text;
  const char* reason;  // nullptr: read as meant
};

class CheckedMisreading : public ::testing::TestWithParam<misreading_case> {};

TEST_P(CheckedMisreading, NamesWhyTheModuleWouldReadAnotherNumber) {
  // The result is made a std::string so that the texts are compared by content, and a nullptr
  // reason becomes "" first, as a string cannot be compared with a null pointer. Text that is no
  // number at all, such as "Nr. 5", must give the empty reason too.
  EXPECT_EQ(std::string(eurox::misreading(GetParam().text, eurox::utf8_signs())),
            GetParam().reason == nullptr ? "" : GetParam().reason);
}

constexpr const char* kTwoDigits = "a '.' before two digits is a decimal point, not a group mark";
// The count stops at an exponent, so 1.5E3 has one digit after its '.'.
constexpr const char* kOneDigit = "a '.' before one digit is a decimal point, not a group mark";
// One missing side is enough: "1." lacks the digit after, "-.5" the one before.
constexpr const char* kNoDigitAround = "a '.' without a digit on each side is no group mark";

// Where several reasons could fit, the row fixes which one is given: 31.12.2024 is a date though
// four digits follow its last '.', and 1,234.56 is the English form though two digits follow its
// '.'. In 0.123 and 01.234 three digits follow, as in a proper group, so it is the 0 in front that
// rules them out.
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
