// The forms of a number the checked reading puts into the module's form, on
// their own: the text the module gets, each way a field is no such form (it
// stays the rest of the reading's), and the reasons a form is refused: a
// currency not named, a mark of the other notation.
#include "field/number_form.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "param_name.hpp"

namespace {

using eurox::form_reading;
using eurox::notation;
using verdict = form_reading::verdict;

// One row of the tables below. The rows fill the members by position, so a new member goes at the
// end, with a default. A row that names currencies has to give the notation before them, which is
// why the SEK rows spell out notation::european although it is the default.
struct form_case {
  // Becomes the last part of the test's name, so within one suite it has to be unique and made of
  // letters and digits. The same name may come back under another prefix, as NotNamed does in
  // Currencies and in Dot.
  const char* name;
  std::string field;
  // For a no_form row this is the whole expectation. For the other two verdicts the text is
  // compared as well.
  verdict expected;
  // Left empty where the verdict is no_form, and not looked at then. A rewritten text has the
  // decimal comma even when the field had a point: "12.5" with a percent sign becomes "12,5%" in
  // the Dot rows.
  std::string text;  // rewritten: the module's text; refused: the reason
  // How the field is written, not what comes out. "1.234,56" is rewritten to itself under the
  // default and refused under dot.
  notation written_in = notation::european;
  // An empty list does not mean that no currency is read: the euro is, and other known signs are
  // refused. A list that is given replaces the euro, so {"SEK"} refuses "12,50 €" while {"SEK",
  // "EUR"} reads it.
  std::vector<std::string> currencies = {};  // --currency
};

// Holds no state. It ties the four tables to one test body, and each row runs and fails as a test
// of its own.
class NumberForm : public ::testing::TestWithParam<form_case> {};

// Checks the verdict first and then the one text that goes with it. For "1.234,56-" with no
// currency named, the verdict has to be rewritten and the text "-1.234,56", the minus moved to the
// front.
TEST_P(NumberForm, GivesTheModulesTextOrTheReason) {
  const form_case& c = GetParam();
  // Built for each row, because the signs that are accepted depend on the row's currencies. They
  // are the UTF-8 signs, so the fields have to be UTF-8 too.
  const eurox::input_signs signs = eurox::utf8_signs(c.currencies);
  // A start value that no row expects: a rewritten verdict that came without a text would fail the
  // comparison below instead of passing by chance.
  std::string out = "untouched";
  // Declared before the reading's result, so it is still alive when the reason is compared. The
  // test does not look at it directly.
  std::string reason_text;
  const form_reading form = eurox::read_number_form(c.field, signs, c.written_in, out, reason_text);
  // Stops here on a wrong verdict, since the row's text would then be compared with something of
  // another kind. The text and the reason are printed to show which way the reading went.
  ASSERT_EQ(form.what, c.expected) << out << " " << form.reason;
  // The row's text has two meanings, and the verdict picks the one to compare. A no_form row takes
  // neither branch, so nothing is claimed about the output text or the reason there.
  if (c.expected == verdict::rewritten) {
    EXPECT_EQ(out, c.text);
  } else if (c.expected == verdict::refused) {
    // The whole reason is compared, so a change in its wording has to be made in these rows too.
    EXPECT_EQ(form.reason, c.text);
  }
}

constexpr notation kDot = notation::dot;

INSTANTIATE_TEST_SUITE_P(
    European, NumberForm,
    ::testing::Values(
        form_case{"TrailingMinus", "1.234,56-", verdict::rewritten, "-1.234,56"},
        form_case{"TrailingMinusAfterBlanks", " 9,90 - ", verdict::rewritten, "-9,90"},
        form_case{"TrailingMinusBehindTheEuroSign", "€ 9,90-", verdict::rewritten, "-9,90"},
        form_case{"TrailingMinusBeforeTheDecimals", ",5-", verdict::rewritten, "-,5"},
        form_case{"EuroSignAfter", "-123,45 €", verdict::rewritten, "-123,45"},
        form_case{"EuroSignAfterANoBreakSpace", "4.934.595,18\u00A0€", verdict::rewritten,
                  "4.934.595,18"},
        form_case{"EuroSignBeforeANoBreakSpace", "€\u00A04.934.595,18", verdict::rewritten,
                  "4.934.595,18"},
        form_case{"EurAfter", "12,50EUR", verdict::rewritten, "12,50"},
        form_case{"EurAfterInLowerCase", "12,50 eur", verdict::rewritten, "12,50"},
        form_case{"EurBefore", "  EUR 12,50", verdict::rewritten, "12,50"},
        form_case{"EurBeforeTheSign", "EUR-5", verdict::rewritten, "-5"},
        form_case{"CurrencyThenTrailingMinus", "1.234,56- EUR", verdict::rewritten, "-1.234,56"},
        form_case{"SignBeforeTheEuroSign", "-€ 12,50", verdict::rewritten, "-12,50"},
        form_case{"SignAfterTheEuroSign", "€ -12,50", verdict::rewritten, "-12,50"},
        form_case{"ParenthesesThenEuroSign", "(5) €", verdict::rewritten, "-5"},
        form_case{"ParenthesesAroundTheCurrency", "(1.234,56\u00A0€)", verdict::rewritten,
                  "-1.234,56"},
        form_case{"ParenthesesAroundTheEuroSignInFront", "(€ 1.234,56)", verdict::rewritten,
                  "-1.234,56"},
        form_case{"MinusSign", "\u22124\u00A0678\u00A0921,50", verdict::rewritten, "-4 678 921,50"},
        form_case{"MinusSignAfterTheCurrency",
                  "kr\u00A0\u22121\u00A0234,56",
                  verdict::rewritten,
                  "-1 234,56",
                  notation::european,
                  {"NOK"}},
        form_case{"PercentAfterANoBreakSpace", "12,34\u00A0%", verdict::rewritten, "12,34%"},
        form_case{"PercentInFront", "-%12,5", verdict::rewritten, "-12,5%"},
        form_case{"NoBreakSpaceAtTheEnd", "30,40\u00A0", verdict::rewritten, "30,40"},
        form_case{"NoBreakSpace", "1\u00A0234\u00A0567,8", verdict::rewritten, "1 234 567,8"},
        form_case{"NarrowAndThinSpaces", "1\u202F234\u2009567", verdict::rewritten, "1 234 567"},
        form_case{"AllAtOnce", "1\u00A0234,56- €", verdict::rewritten, "-1 234,56"},
        form_case{"PlusInFront", "+ 5 €", verdict::rewritten, "5"},
        form_case{"ExponentStays", "1,5E3 €", verdict::rewritten, "1,5E3"},
        // The module drops '$': it stays, and the field is read as before.
        form_case{"DollarStays", "$ 5-", verdict::rewritten, "$-5"},
        // The misreading check judges the '.' after.
        form_case{"DecimalPointIsLeftToTheCheck", "370.00 €", verdict::rewritten, "370.00"},
        form_case{"PlainNumber", "1.234,56", verdict::rewritten, "1.234,56"},
        form_case{"ApostropheIsTheDotNotations", "1’234,56", verdict::refused,
                  "an apostrophe between digits groups thousands where '.' marks the decimals "
                  "(--notation dot)"}),
    test_names::param_name);

// Near misses of the accepted forms: a second sign ("-5-", "(-5)"), a second currency ("€ 5 EUR"),
// a code that is part of a longer word ("5 TEUR"), or no digits. Such a field is not refused here,
// unlike one with a known currency that was not named: "5 XYZ" is no form, "5 usd" is refused.
INSTANTIATE_TEST_SUITE_P(
    NoForm, NumberForm,
    ::testing::Values(form_case{"EurAlone", "EUR", verdict::no_form, ""},
                      form_case{"EuroSignAfterNoDigits", "€ EUR", verdict::no_form, ""},
                      form_case{"TwoCurrencies", "€ 5 EUR", verdict::no_form, ""},
                      form_case{"EurInAWord", "EURO 5", verdict::no_form, ""},
                      form_case{"EurAfterAWord", "BEUR", verdict::no_form, ""},
                      form_case{"EurAfterLetters", "5 TEUR", verdict::no_form, ""},
                      form_case{"LeadingAndTrailingMinus", "-5-", verdict::no_form, ""},
                      form_case{"TwoTrailingMinuses", "5--", verdict::no_form, ""},
                      form_case{"MinusAfterParentheses", "(5)-", verdict::no_form, ""},
                      form_case{"MinusInParentheses", "(-5)", verdict::no_form, ""},
                      form_case{"ParenthesisNotClosed", "(5 €", verdict::no_form, ""},
                      form_case{"MinusAlone", "-", verdict::no_form, ""},
                      form_case{"MinusAfterLetters", "abc-", verdict::no_form, ""},
                      form_case{"TwoNumbers", "5 - 3", verdict::no_form, ""},
                      form_case{"PlusAfterTheNumber", "5+", verdict::no_form, ""},
                      form_case{"PercentAndCurrency", "12,5 % €", verdict::no_form, ""},
                      // Five whole units, not minus five.
                      form_case{"WholeUnitsDash", "5,- €", verdict::no_form, ""},
                      form_case{"NoBreakSpaceBeforeALetter", "5\u00A0x", verdict::no_form, ""},
                      form_case{"UnknownCode", "5 XYZ", verdict::no_form, ""}),
    test_names::param_name);

// Shared by the rows for "kr" behind and in front of the number. The sign stands for three
// currencies, and the reason lists their codes in this order.
constexpr const char* kKroneReason =
    "a currency other than the euro; --currency NOK, SEK or EEK reads it";

// A currency is read when its code is in the row's list, whether the field has the code or the
// sign: {"SEK"} reads both "kr" and "SEK". Otherwise the reason says first what is read now and
// then which code would read the field. With {"SEK", "PLN"}, "Kč" gives "other than SEK or PLN"
// and then CZK.
INSTANTIATE_TEST_SUITE_P(
    Currencies, NumberForm,
    ::testing::Values(
        form_case{"NotNamed", "2 500,00 kr", verdict::refused, kKroneReason},
        form_case{"NotNamedInFront", "kr 1.234,56", verdict::refused, kKroneReason},
        // The longest sign: "kr." is the Danish and Icelandic krone's.
        form_case{"LongestSign", "2 500,00 kr.", verdict::refused,
                  "a currency other than the euro; --currency DKK or ISK reads it"},
        form_case{"CodeInAnyCase", "5 usd", verdict::refused,
                  "a currency other than the euro; --currency USD reads it"},
        form_case{"Named",
                  "2\u00A0500,00\u00A0kr",
                  verdict::rewritten,
                  "2 500,00",
                  notation::european,
                  {"SEK"}},
        form_case{
            "NamedByCode", "SEK 12,50", verdict::rewritten, "12,50", notation::european, {"SEK"}},
        form_case{"OneOfThoseNamed",
                  "1\u00A0234,56\u00A0zł",
                  verdict::rewritten,
                  "1 234,56",
                  notation::european,
                  {"SEK", "PLN"}},
        form_case{"EuroNamedBeside",
                  "12,50 €",
                  verdict::rewritten,
                  "12,50",
                  notation::european,
                  {"SEK", "EUR"}},
        form_case{"EuroNotNamed",
                  "12,50 €",
                  verdict::refused,
                  "a currency other than SEK; --currency EUR reads it",
                  notation::european,
                  {"SEK"}},
        form_case{"AnotherThanTheNamed",
                  "1 234,56 Kč",
                  verdict::refused,
                  "a currency other than SEK or PLN; --currency CZK reads it",
                  notation::european,
                  {"SEK", "PLN"}},
        form_case{"CyrillicSymbol",
                  "1\u00A0234,56\u00A0лв.",
                  verdict::rewritten,
                  "1 234,56",
                  notation::european,
                  {"BGN"}},
        form_case{"NarrowSymbol",
                  "1.234,56 lei",
                  verdict::rewritten,
                  "1.234,56",
                  notation::european,
                  {"RON"}}),
    test_names::param_name);

// Group marks are taken out and the decimal point becomes a comma: "-1,234,567.891" gives
// "-1234567,891". The marks are checked before they go: one to three digits in front without a
// leading 0, three in each later group, one kind of mark, none after the point. So "1,234" is
// 1234, while "12,5", "0,500" and "1,23,456" are refused, each with its own reason.
INSTANTIATE_TEST_SUITE_P(
    Dot, NumberForm,
    ::testing::Values(
        form_case{"Apostrophes", "1’234’567.89", verdict::rewritten, "1234567,89", kDot},
        form_case{"AsciiApostrophe", "1'234.56", verdict::rewritten, "1234,56", kDot},
        form_case{"Commas", "-1,234,567.891", verdict::rewritten, "-1234567,891", kDot},
        form_case{"NarrowNoBreakSpaces", "1\u202F234.56\u00A0€", verdict::rewritten, "1234,56",
                  kDot},
        form_case{"Percent", "12.5\u00A0%", verdict::rewritten, "12,5%", kDot},
        form_case{"Accounting", "(€1,234.56)", verdict::rewritten, "-1234,56", kDot},
        form_case{"CodeThenMinus", "EUR-1’234’567.89", verdict::rewritten, "-1234567,89", kDot},
        form_case{"MinusSignAndCurrencyAfter", "\u22121’234.50\u00A0€", verdict::rewritten,
                  "-1234,50", kDot},
        form_case{"Named", "CHF-1’234.50", verdict::rewritten, "-1234,50", kDot, {"CHF"}},
        form_case{"NotNamed", "CHF-1’234.50", verdict::refused,
                  "a currency other than the euro; --currency CHF reads it", kDot},
        form_case{"Exponent", "1.5E3", verdict::rewritten, "1,5E3", kDot},
        form_case{"NoIntegerPart", ".5", verdict::rewritten, ",5", kDot},
        form_case{"LoneGroupMark", "1,234", verdict::rewritten, "1234", kDot},
        form_case{"EuropeanForm", "1.234,56", verdict::refused,
                  "a ',' after the decimal '.': the European form, '.' groups thousands and ',' "
                  "marks the decimals",
                  kDot},
        form_case{"TwoDots", "1.234.567", verdict::refused,
                  "more than one '.': the European form groups thousands by '.'", kDot},
        form_case{"Date", "31.12.2024", verdict::refused, "a date, not a number", kDot},
        form_case{"DecimalCommaOneDigit", "12,5", verdict::refused,
                  "a ',' before one digit is a decimal comma, not a group mark", kDot},
        form_case{"DecimalCommaTwoDigits", "-12,50 €", verdict::refused,
                  "a ',' before two digits is a decimal comma, not a group mark", kDot},
        form_case{"LoneZero", "0,500", verdict::refused,
                  "a ',' after a lone 0 is a decimal comma, not a group mark", kDot},
        form_case{"LeadingZero", "01,234", verdict::refused,
                  "a ',' after a leading 0 is no group mark", kDot},
        form_case{"LongFirstGroup", "1234,567", verdict::refused,
                  "a ',' after more than three digits is no group mark", kDot},
        form_case{"ShortInnerGroup", "1,23,456", verdict::refused,
                  "a ',' before fewer than three digits is no group mark", kDot},
        form_case{"LongGroup", "1,2345", verdict::refused,
                  "a ',' before more than three digits is no group mark", kDot},
        form_case{"ShortBlankGroup", "1 23.5", verdict::refused,
                  "a blank before fewer than three digits is no group mark", kDot},
        form_case{"BlanksAndDecimalComma", "1\u00A0234,5", verdict::refused,
                  "group marks of more than one kind", kDot},
        form_case{"MarkInTheDecimals", "1.234 567", verdict::refused,
                  "a group mark after the decimal '.'", kDot}),
    test_names::param_name);

}  // namespace
