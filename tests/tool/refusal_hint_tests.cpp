// Hints after a refusal: each recognisable cause gets its own, anything else none.
#include "output/refusal_hint.hpp"

#include <gtest/gtest.h>

#include <string>

#include "hostsim/status.hpp"
#include "param_name.hpp"

namespace {

namespace code = hostsim::status_code;

// One refused field with the status it was refused with and the encoding of the input; an empty
// `hint` means that no hint may be given. GoogleTest takes only letters, digits and underscores in
// a test's name and wants each name once, so `name` must keep to that within the suite.
struct hint_case {
  const char* name;
  std::string field;
  hostsim::status status;
  std::string input_encoding;
  std::string hint;
};

class RefusalHint : public ::testing::TestWithParam<hint_case> {};

// The host's encoding is fixed at WINDOWS-1252 for all cases, which is why that name turns up in
// expected hints. The context's euro sign stays at its default, and the cases with € rely on that
// default being the euro sign.
TEST_P(RefusalHint, NamesARecognisableCause) {
  const eurox::hint_context context{GetParam().input_encoding, "WINDOWS-1252"};
  EXPECT_EQ(eurox::refusal_hint(GetParam().field, GetParam().status, context), GetParam().hint);
}

// Several cases fix a boundary next to a cause. "4.093,32 €" has the sign behind the number and
// gets a hint, while " €12(3" has it in front after a blank and gets none, so the parenthesis is
// not blamed on the euro sign. An input encoding spelled "utf8" must count as UTF-8 and leads to
// the advice to try another encoding, whereas SHIFT_JIS is named in the message as it was given.
// The same kind of space is recognised under two statuses, invalid_number for U+00A0 and
// unrepresentable for U+202F.
INSTANTIATE_TEST_SUITE_P(
    Causes, RefusalHint,
    ::testing::Values(
        hint_case{"EuroAfterNumber", "4.093,32 €", code::invalid_number, "UTF-8",
                  "the euro sign is read only in front"},
        hint_case{"EuroAfterSign", "-€1.234,56", code::invalid_number, "UTF-8",
                  "the euro sign is read only in front, before the sign (€-5)"},
        hint_case{"EuroInFrontIsNoCause", " €12(3", code::misplaced_parenthesis, "UTF-8", ""},
        hint_case{"LettersEur", "EUR 12,50", code::invalid_number, "UTF-8",
                  "the letters EUR are not read; write the euro sign in front, or nothing"},
        hint_case{"LettersEurAnyCase", "12,50 Eur", code::invalid_number, "UTF-8",
                  "the letters EUR are not read; write the euro sign in front, or nothing"},
        hint_case{"NotUtf8", "12,50\xA4", code::invalid_source, "utf8",
                  "the input is not UTF-8; try --input-encoding WINDOWS-1252"},
        hint_case{"NotTheGivenEncoding", "\x81", code::invalid_source, "SHIFT_JIS",
                  "the input is not valid SHIFT_JIS; check --input-encoding"},
        hint_case{"NonBreakingSpace", "1\u00A0234,56", code::invalid_number, "UTF-8",
                  "a non-breaking or thin space <U+00A0> is no blank; only the blank is dropped"},
        hint_case{"NarrowNoBreakSpace", "1\u202F234", code::unrepresentable, "UTF-8",
                  "a non-breaking or thin space <U+202F> is no blank; only the blank is dropped"},
        hint_case{"ByteOrderMark",
                  "\uFEFF"
                  "5",
                  code::unrepresentable, "UTF-8", "the field holds a byte order mark <U+FEFF>"},
        hint_case{"UnicodeMinus",
                  "\u2212"
                  "5",
                  code::unrepresentable, "UTF-8", "'\u2212' is not the minus sign '-'"},
        hint_case{"ZeroWidthSpace", "5\u200B", code::unrepresentable, "UTF-8",
                  "the field holds the invisible character <U+200B>"},
        hint_case{"Tab", "1\t2", code::invalid_number, "UTF-8",
                  "a tab is no blank; for tab-separated input use --csv --delimiter '\\t'"},
        hint_case{"MissingCharacter", "5 \u4E00", code::unrepresentable, "UTF-8",
                  "the host's encoding WINDOWS-1252 lacks a character of the field; see "
                  "--encoding"},
        hint_case{"NothingRecognised", "12(3", code::misplaced_parenthesis, "UTF-8", ""},
        hint_case{"PlainText", "abc", code::invalid_number, "UTF-8", ""}),
    test_names::param_name);

// The euro sign of the hints is the module's: another byte by "DEBUG", or a
// letter where the host's encoding has none.
TEST(RefusalHint, NamesTheModulesEuroSign) {
  eurox::hint_context context;
  context.euro_sign = "\u00A4";
  EXPECT_EQ(eurox::refusal_hint("5 \u00A4", code::invalid_number, context),
            "the euro sign is read only in front");
  EXPECT_EQ(eurox::refusal_hint("-\u00A45", code::invalid_number, context),
            "the euro sign is read only in front, before the sign (\u00A4-5)");
  // With ¤ as the euro sign, € behind a number is no longer a cause the hint may name.
  EXPECT_EQ(eurox::refusal_hint("5 \u20AC", code::invalid_number, context), "");
  // A letter as euro sign also occurs inside ordinary words: TEXT has an E behind its first
  // letter, but that must not bring up the hint about a euro sign in the wrong place.
  context.euro_sign = "E";
  EXPECT_EQ(eurox::refusal_hint("TEXT", code::invalid_number, context), "");
}

}  // namespace
