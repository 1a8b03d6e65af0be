// The converter's shortcuts (bytes passed through, ASCII unchanged, the
// byte and UTF-8 tables) must give exactly what iconv gives, for every
// character.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

#include <stdexcept>
#include "hostsim/status.hpp"
#include "input/encoding_converter.hpp"
#include "reference_conversion.hpp"

namespace {

using eurox_test::reference_conversion;

// Covers code points below U+10000 only: a larger one would spill out of the four payload bits of
// the three-byte lead. Surrogates are encoded like their neighbours, which is how the sweep below
// gets its invalid input.
std::string utf8(std::uint32_t point) {
  std::string text;
  if (point < 0x80) {
    text.push_back(static_cast<char>(point));
  } else if (point < 0x800) {
    // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
    text.push_back(static_cast<char>(0xC0 | (point >> 6)));
    text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else {
    // U+20AC gives E2 82 AC: the top 4 bits, then 6, then 6.
    text.push_back(static_cast<char>(0xE0 | (point >> 12)));
    text.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  }
  return text;
}

class ConverterAgreesWithIconv : public ::testing::TestWithParam<const char*> {};

// One converter serves the whole sweep, so a field that fails must not disturb the result of the
// next one.
TEST_P(ConverterAgreesWithIconv, ForEveryCharacterBelowU10000InAField) {
  eurox::encoding_converter converter("UTF-8", GetParam());
  std::string expected;
  int differences = 0;
  // Stops after ten differences, so that one wrong table doesn't flood the log with thousands of
  // failures.
  for (std::uint32_t point = 0; point < 0x10000 && differences < 10; ++point) {
    // Surrogates are no characters; their UTF-8 form is invalid input.
    const std::string field = "1" + utf8(point) + "5";
    const bool converted = reference_conversion("UTF-8", GetParam(), field, expected);
    const eurox::encoding_converter::result got = converter.convert(field);
    // The two must agree on whether the field converts; the text counts only where the reference
    // has one. Which error it was is left to ConverterFailure.
    if (converted != (got.status == hostsim::status_code::ok) ||
        (converted && got.text != expected)) {
      ADD_FAILURE() << "U+" << std::hex << point << " status " << got.status;
      ++differences;
    }
  }
}

// IBM1140 is EBCDIC, so there even the digits around the character change their bytes; SHIFT_JIS
// adds characters of two bytes.
INSTANTIATE_TEST_SUITE_P(HostEncodings, ConverterAgreesWithIconv,
                         ::testing::Values("WINDOWS-1252", "ISO-8859-15", "ISO-8859-1",
                                           "WINDOWS-1250", "ANSI_X3.4-1968", "IBM1140",
                                           "SHIFT_JIS"));

struct encoding_pair {
  const char* from;
  const char* to;
};

class ByteConverterAgreesWithIconv : public ::testing::TestWithParam<encoding_pair> {};

// From a single-byte encoding each byte is looked up, whatever the host's.
TEST_P(ByteConverterAgreesWithIconv, ForEveryByteInAField) {
  eurox::encoding_converter converter(GetParam().from, GetParam().to);
  std::string expected;
  // The counter is an int because an eight-bit one would never reach 256 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) {
    // The count-and-character constructor keeps byte 0 as a real character, so that field is three
    // bytes long too.
    const std::string field = "1" + std::string(1, static_cast<char>(b)) + "5";
    const bool converted = reference_conversion(GetParam().from, GetParam().to, field, expected);
    const eurox::encoding_converter::result got = converter.convert(field);
    EXPECT_EQ(converted, got.status == hostsim::status_code::ok) << "byte " << b;
    if (converted) {
      EXPECT_EQ(got.text, expected) << "byte " << b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SingleByteInputs, ByteConverterAgreesWithIconv,
                         ::testing::Values(encoding_pair{"ISO-8859-15", "WINDOWS-1252"},
                                           encoding_pair{"WINDOWS-1252", "UTF-8"},
                                           encoding_pair{"ANSI_X3.4-1968", "ISO-8859-1"},
                                           encoding_pair{"IBM1140", "WINDOWS-1252"},
                                           encoding_pair{"WINDOWS-1250", "UTF-16LE"}),
                         [](const auto& param_info) {
                           // GoogleTest wants unique names of letters, digits and underscores, so
                           // the first pair becomes ISO_8859_15_to_WINDOWS_1252.
                           std::string name =
                               std::string(param_info.param.from) + "_to_" + param_info.param.to;
                           for (char& c : name) {
                             // Without the cast, bytes above 0x7F could be negative where char is
                             // signed, which isalnum does not allow.
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// The last check spells one encoding in two ways: passing through depends on the encodings meant,
// not on equal strings.
TEST(Converter, TakesAliasesAndNamesTheEncodingsAsTheHostDoes) {
  eurox::encoding_converter converter("latin-9", "cp1252");
  EXPECT_EQ(converter.from(), "ISO-8859-15");
  EXPECT_EQ(converter.to(), "WINDOWS-1252");
  EXPECT_TRUE(eurox::encoding_converter("Utf8", "UTF-8").passes_through());
}

struct failure_case {
  const char* name;
  std::string field;
  hostsim::status status;
};

class ConverterFailure : public ::testing::TestWithParam<failure_case> {};

TEST_P(ConverterFailure, TellsInvalidInputFromAMissingCharacter) {
  eurox::encoding_converter converter("UTF-8", "WINDOWS-1252");
  EXPECT_EQ(converter.convert(GetParam().field).status, GetParam().status);
}

// The overlong forms would decode to 'A' (C1 81) and '5' (E0 80 B5) if their length went
// unchecked, and ED A0 80 to U+D800. The last two fields are well-formed UTF-8, so only the target
// lacks the character.
INSTANTIATE_TEST_SUITE_P(
    Utf8IntoWindows1252, ConverterFailure,
    ::testing::Values(
        failure_case{"StrayContinuation", "1\x80", hostsim::status_code::invalid_source},
        failure_case{"OverlongTwoBytes", "\xC1\x81", hostsim::status_code::invalid_source},
        failure_case{"OverlongThreeBytes", "\xE0\x80\xB5", hostsim::status_code::invalid_source},
        failure_case{"Surrogate", "\xED\xA0\x80", hostsim::status_code::invalid_source},
        failure_case{"CutAtTheEnd", "5\xE2\x82", hostsim::status_code::invalid_source},
        failure_case{"NotInTheHostEncoding", "\xE2\x82\xB9",  // U+20B9
                     hostsim::status_code::unrepresentable},
        failure_case{"BeyondU10000", "\xF0\x9F\x98\x80", hostsim::status_code::unrepresentable}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Converter, SameEncodingPassesTheBytesThemselves) {
  eurox::encoding_converter converter("iso-8859-15", "ISO-8859-15");
  const std::string field = "\xA4\xFF\x80";
  EXPECT_TRUE(converter.passes_through());
  // Equal pointers, not just equal bytes: the result refers to the caller's buffer, so the field
  // has to outlive it.
  EXPECT_EQ(converter.convert(field).text.data(), field.data());
}

TEST(Converter, LinesSplitAtTheByte0x0AOnlyWhereItIsALineFeed) {
  // In UTF-16LE the byte 0x0A can be half of another character, as in U+010A, stored as 0A 01.
  // Multibyte characters of SHIFT_JIS and GB18030 never contain it. An unknown name such as FOO
  // answers false.
  const struct {
    const char* encoding;
    bool bytewise;
  } cases[] = {{"UTF-8", true},     {"latin1", true},   {"SHIFT_JIS", true}, {"GB18030", true},
               {"UTF-16LE", false}, {"IBM1047", false}, {"FOO", false}};
  std::string missing;
  for (const auto& c : cases) {
    // An encoding the system cannot convert into (Wine has no GB18030 code
    // page) gives the host nothing to split by.
    std::string line_feed;
    // Only encodings expected to split bytewise are probed; those expected to answer false are
    // checked on every system.
    if (c.bytewise && !reference_conversion("UTF-8", c.encoding, "\n", line_feed)) {
      missing += std::string(" ") + c.encoding;
      continue;
    }
    EXPECT_EQ(eurox::splits_lines_bytewise(c.encoding), c.bytewise) << c.encoding;
  }
  // Skipping waits until the loop is over, so one absent encoding doesn't keep the others from
  // being checked.
  if (!missing.empty()) {
    GTEST_SKIP() << "the system converts no text into" << missing;
  }
}

// The constructor itself throws, before any field is converted.
TEST(Converter, UnknownEncodingIsRefusedAtOnce) {
  EXPECT_THROW(eurox::encoding_converter("UTF-8", "NO-SUCH-ENCODING"), std::invalid_argument);
}

}  // namespace
