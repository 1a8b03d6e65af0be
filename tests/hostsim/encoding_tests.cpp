// Encodings: transcode through iconv, the upper-case map and class table of
// the current encoding, and upcase_in_place for multi-byte text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/encodings.hpp"
#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"

namespace hostsim {
namespace {

// The euro sign U+20AC with its low byte first. Several tests below pass its size as a literal 2,
// so a longer text here would need those calls changed too.
const std::string kEuroUtf16Le("\xAC\x20", 2);

// One conversion and its outcome. The name becomes the end of the test's name, so it must be
// unique in the suite and hold only letters, digits or underscores.
struct TranscodeCase {
  const char* name;
  std::string source;
  std::int32_t from;
  std::int32_t to;
  // Goes in as the length argument, the room the call may fill. It must not exceed 8, the size of
  // the destination in the test body.
  std::int32_t capacity;
  status expected_status;
  // Compared only when the call succeeds, so the refused cases leave it empty.
  std::string expected_bytes;  // on success
};

// googletest builds the fixture anew for each case, so no host state passes from one case to the
// next. Both encodings are named in the call, so the host keeps its default one.
class Transcode : public testing::TestWithParam<TranscodeCase> {
 protected:
  host h;
};

TEST_P(Transcode, ConvertsOrRefusesKeepingTheLength) {
  const TranscodeCase& c = GetParam();
  std::string destination(8, '\x00');
  // The length works both ways: capacity on the way in, bytes written on the way out. That is why
  // it is a local copy and not the const case itself.
  std::int32_t length = c.capacity;
  const status result =
      h.services().transcode(c.source.data(), static_cast<std::int32_t>(c.source.size()), c.from,
                             destination.data(), &length, c.to, 0);
  EXPECT_EQ(result, c.expected_status) << status_text(result);
  // Branches on the status that came back, not the expected one, so a wrong status is still
  // checked against the length rule that belongs to it.
  if (result == status_code::ok) {
    ASSERT_EQ(length, static_cast<std::int32_t>(c.expected_bytes.size()));
    EXPECT_EQ(destination.substr(0, c.expected_bytes.size()), c.expected_bytes);
  } else {
    // A refused call must leave the caller's capacity as it was. IntoTooSmall offers 2 bytes for
    // the 3 of E2 82 AC, so the length is still 2 afterwards.
    EXPECT_EQ(length, c.capacity);
  }
}

// One character lands on different bytes: 0x80 in Windows-1252, 0x88 in Windows-1251, 0xA4 in
// ISO-8859-15. Where the target set has no euro sign the call is refused and not given a
// substitute. OddUtf16 hands over half of a two-byte unit, which counts as a bad source, while an
// empty source is a success with length 0.
INSTANTIATE_TEST_SUITE_P(
    EuroSign, Transcode,
    testing::Values(TranscodeCase{"IntoWindows1252", kEuroUtf16Le, encoding_id::utf_16le,
                                  encoding_id::windows_1252, 4, 0, "\x80"},
                    TranscodeCase{"IntoIso885915", kEuroUtf16Le, encoding_id::utf_16le,
                                  encoding_id::iso_8859_15, 4, 0, "\xA4"},
                    TranscodeCase{"IntoUtf8", kEuroUtf16Le, encoding_id::utf_16le,
                                  encoding_id::utf_8, 4, 0, "\xE2\x82\xAC"},
                    TranscodeCase{"IntoEbcdic1140", kEuroUtf16Le, encoding_id::utf_16le,
                                  encoding_id::ebcdic_1140, 4, 0, "\x9F"},
                    TranscodeCase{"IntoWindows1251", kEuroUtf16Le, encoding_id::utf_16le,
                                  encoding_id::windows_1251, 4, 0, "\x88"},
                    TranscodeCase{"IntoWindows1257", kEuroUtf16Le, encoding_id::utf_16le,
                                  encoding_id::windows_1257, 4, 0, "\x80"},
                    TranscodeCase{"IntoIso885916", kEuroUtf16Le, encoding_id::utf_16le,
                                  encoding_id::iso_8859_16, 4, 0, "\xA4"},
                    TranscodeCase{"IntoIso88597", kEuroUtf16Le, encoding_id::utf_16le,
                                  encoding_id::iso_8859_7, 4, 0, "\xA4"},
                    TranscodeCase{"IntoIso885913", kEuroUtf16Le, encoding_id::utf_16le,
                                  encoding_id::iso_8859_13, 4, status_code::unrepresentable, ""},
                    TranscodeCase{"IntoIso88591", kEuroUtf16Le, encoding_id::utf_16le,
                                  encoding_id::iso_8859_1, 4, status_code::unrepresentable, ""},
                    TranscodeCase{"IntoAscii", kEuroUtf16Le, encoding_id::utf_16le,
                                  encoding_id::us_ascii, 4, status_code::unrepresentable, ""},
                    TranscodeCase{"IntoTooSmall", kEuroUtf16Le, encoding_id::utf_16le,
                                  encoding_id::utf_8, 2, status_code::destination_full, ""},
                    TranscodeCase{"UnknownEncoding", kEuroUtf16Le, encoding_id::utf_16le, 99, 4,
                                  status_code::unknown_encoding, ""},
                    TranscodeCase{"OddUtf16", "\xAC", encoding_id::utf_16le, encoding_id::utf_8, 4,
                                  status_code::invalid_source, ""},
                    TranscodeCase{"InvalidUtf8", "\xFF", encoding_id::utf_8,
                                  encoding_id::windows_1252, 4, status_code::invalid_source, ""},
                    TranscodeCase{"Empty", "", encoding_id::utf_16le, encoding_id::utf_8, 4, 0, ""},
                    TranscodeCase{"BackToUtf16", "\x80", encoding_id::windows_1252,
                                  encoding_id::utf_16le, 4, 0, kEuroUtf16Le}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Each call has just one bad argument, so the status can come from nothing else: first the source
// length, then the missing length pointer, then the capacity.
TEST(TranscodeArguments, NegativeLengthsAndNullPointersAreRefused) {
  host h;
  char destination[4];
  std::int32_t length = 4;
  const auto transcode = h.services().transcode;
  EXPECT_EQ(transcode("a", -1, encoding_id::utf_8, destination, &length, encoding_id::utf_8, 0),
            status_code::bad_argument);
  EXPECT_EQ(transcode("a", 1, encoding_id::utf_8, destination, nullptr, encoding_id::utf_8, 0),
            status_code::bad_argument);
  // Set only now, because the first call needs a valid capacity to show that its source length of
  // -1 is what gets refused.
  length = -1;
  EXPECT_EQ(transcode("a", 1, encoding_id::utf_8, destination, &length, encoding_id::utf_8, 0),
            status_code::bad_argument);
}

// A script replaces the outcome of transcode, which lets a test produce results that a real
// conversion of this text would not give. The steps share one destination and one length, so their
// order matters.
TEST(TranscodeScript, FailureSuccessWithoutBytesAndOtherOutput) {
  host h;
  const auto transcode = h.services().transcode;
  // Filled with nonzero values so that an untouched buffer can be told from a written one: the
  // first byte must still be 1 after the scripted failure and after the success without bytes.
  unsigned char destination[4] = {1, 2, 3, 4};
  std::int32_t length = 4;

  // The scripted status must come back unchanged, and as with a real refusal the length stays at
  // 4.
  h.controls().script_transcode(transcode_script{0x8000CAFE, {}});
  EXPECT_EQ(transcode(kEuroUtf16Le.data(), 2, encoding_id::utf_16le, destination, &length,
                      encoding_id::windows_1252, 0),
            0x8000CAFEu);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(destination[0], 1);

  // Success with no output: the status is 0, yet the length drops from 4 to 0 and the buffer is
  // not written.
  h.controls().script_transcode(transcode_script{0, {}});
  EXPECT_EQ(transcode(kEuroUtf16Le.data(), 2, encoding_id::utf_16le, destination, &length,
                      encoding_id::windows_1252, 0),
            0u);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(destination[0], 1);

  // The call before left 0 here, which would now be read as a capacity of 0, so the room has to be
  // stated again.
  length = 4;
  // Converting the euro sign could not give "ab", so finding 'a' and length 2 proves that the
  // bytes come from the script.
  h.controls().script_transcode(transcode_script{0, "ab"});
  EXPECT_EQ(transcode(kEuroUtf16Le.data(), 2, encoding_id::utf_16le, destination, &length,
                      encoding_id::windows_1252, 0),
            0u);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(destination[0], 'a');

  // Clearing the script brings the real conversion back: the first byte changes from the scripted
  // 'a' to 0x80, the euro sign in Windows-1252.
  h.controls().script_transcode(std::nullopt);
  length = 4;
  EXPECT_EQ(transcode(kEuroUtf16Le.data(), 2, encoding_id::utf_16le, destination, &length,
                      encoding_id::windows_1252, 0),
            0u);
  EXPECT_EQ(destination[0], 0x80);
}

TEST(TranscodeRecording, LogsLengthsEncodingsAndTheSourceBytes) {
  host h;
  // Switched on before the call, since the log is expected to hold exactly the one call that
  // follows.
  h.controls().set_recording(true);
  unsigned char destination[4] = {};
  std::int32_t length = 4;
  h.services().transcode(kEuroUtf16Le.data(), 2, encoding_id::utf_16le, destination, &length,
                         encoding_id::windows_1252, 0);
  const auto log = h.controls().call_log();
  // Stops the test here if the log has another size, because the checks below index its first
  // entry.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].name, "transcode");
  EXPECT_EQ(log[0].text, kEuroUtf16Le);
  // The third value is the capacity of 4 at the time of the call, not the length that the call
  // writes back through the same variable.
  EXPECT_EQ(log[0].values, (std::vector<std::int64_t>{2, encoding_id::utf_16le, 4,
                                                      encoding_id::windows_1252, 0, 1}));
}

// A byte with its entries in the two tables. In the cases below, class 0x01 goes with upper-case
// letters, 0x02 with lower-case ones and 0x00 with everything else.
struct ByteCase {
  std::uint8_t byte;
  std::uint8_t upper;
  std::uint8_t classes;
};

void expect_tables(const host& h, const std::vector<ByteCase>& cases) {
  for (const ByteCase& c : cases) {
    // The cast to int makes the message show the byte as a hex number; a uint8_t would be streamed
    // as a character.
    EXPECT_EQ(h.upcase_map()[c.byte], c.upper) << "byte 0x" << std::hex << int(c.byte);
    EXPECT_EQ(h.class_table()[c.byte], c.classes) << "byte 0x" << std::hex << int(c.byte);
  }
}

// A conversion kept open answers each text as a fresh one would, also after
// a refusal and after a text that ended inside a character.
TEST(TextConversion, AnswersEveryTextAsConvertTextDoes) {
  // These are references to the rows that find_encoding returns, not copies, and the choice of
  // conversion further down compares their addresses.
  const encoding& utf8 = *find_encoding(encoding_id::utf_8);
  const encoding& latin9 = *find_encoding(encoding_id::iso_8859_15);
  const encoding& sjis = *find_encoding(encoding_id::shift_jis);
  const struct {
    const encoding& from;
    const encoding& to;
    std::string text;
  } cases[] = {
      {utf8, latin9,
       "\xE2\x82\xAC"
       "5"},
      {utf8, latin9, "\xE2\x82"},
      {utf8, latin9, "12,5"},
      {utf8, latin9, "\xE2\x82\xB9"},
      {utf8, latin9,
       "\xFF"
       "1"},
      {utf8, latin9, "\xC3\xA4"},
      {sjis, utf8, "\x82"},
      {sjis, utf8,
       "\x82\xA0"
       "1"},
  };
  // Both objects live through the whole loop, so the order of the cases is part of the test.
  // "12,5" follows a text cut off after E2 82, and 82 A0 follows a lone lead byte 82; bytes held
  // over from the earlier text would spoil the later one.
  text_conversion utf8_to_latin9(utf8, latin9);
  text_conversion sjis_to_utf8(sjis, utf8);
  for (const auto& c : cases) {
    // Picks by source encoding alone. A new case must therefore be UTF-8 to ISO-8859-15 or
    // Shift_JIS to UTF-8, or it would run through a conversion for another pair.
    text_conversion& kept = &c.from == &utf8 ? utf8_to_latin9 : sjis_to_utf8;
    char fresh_out[32];
    char kept_out[32];
    // Neither count can really be 99 with 32-byte buffers, so if one call sets its count and the
    // other leaves it alone, the comparison shows it.
    std::size_t fresh_written = 99;
    std::size_t kept_written = 99;
    const status fresh = convert_text(c.text.data(), c.text.size(), c.from, fresh_out,
                                      sizeof fresh_out, c.to, &fresh_written);
    const status again =
        kept.convert(c.text.data(), c.text.size(), kept_out, sizeof kept_out, &kept_written);
    EXPECT_EQ(again, fresh) << c.text;
    EXPECT_EQ(kept_written, fresh_written) << c.text;
    if (fresh == status_code::ok) {
      EXPECT_EQ(std::string(kept_out, kept_written), std::string(fresh_out, fresh_written));
    }
  }
}

// Class and map are separate answers: 0xDF and 0xB5 are classed as lower case although the map
// returns them unchanged, so a class of 0x02 does not promise a different upper-case byte.
TEST(EncodingTables, Windows1252) {
  host h(encoding_id::windows_1252);
  expect_tables(h, {
                       {'a', 'A', 0x02},
                       {'z', 'Z', 0x02},
                       {'A', 'A', 0x01},
                       {'5', '5', 0x00},
                       {' ', ' ', 0x00},
                       {0xE9, 0xC9, 0x02},  // e acute
                       {0xC9, 0xC9, 0x01},
                       {0xFF, 0x9F, 0x02},  // y diaeresis, upper case at 0x9F
                       {0x9A, 0x8A, 0x02},  // s caron
                       {0x9C, 0x8C, 0x02},  // oe
                       {0xDF, 0xDF, 0x02},  // sharp s has no single upper case
                       {0xB5, 0xB5, 0x02},  // micro sign: its upper case is not in 1252
                       {0x80, 0x80, 0x00},  // euro sign
                       {0x81, 0x81, 0x00},  // unassigned
                   });
}

TEST(EncodingTables, ChangingTheEncodingRecomputesThem) {
  host h(encoding_id::windows_1252);
  // Establishes the starting value, so that the 0xFF expected after the change shows a recomputed
  // table.
  ASSERT_EQ(h.upcase_map()[0xFF], 0x9F);
  h.set_encoding(encoding_id::iso_8859_1);
  EXPECT_EQ(h.encoding(), encoding_id::iso_8859_1);
  // ISO-8859-1 has no upper-case y diaeresis, so 0xFF now maps to itself, and 0x9F is a control
  // character there, not a letter.
  expect_tables(h, {{0xFF, 0xFF, 0x02}, {0x9F, 0x9F, 0x00}, {0xE9, 0xC9, 0x02}});
  h.set_encoding(encoding_id::ebcdic_1047);
  // In EBCDIC 0x81 is 'a' and 0xC1 is 'A', while the byte of an ASCII 'a', 0x61, is a slash and so
  // has class 0.
  expect_tables(h, {{0x81, 0xC1, 0x02}, {0xC1, 0xC1, 0x01}, {'a', 'a', 0x00}});
}

TEST(EncodingTables, Utf8GivesEntriesOnlyToSingleByteCharacters) {
  host h(encoding_id::utf_8);
  expect_tables(h, {{'q', 'Q', 0x02}, {'Q', 'Q', 0x01}, {0xC3, 0xC3, 0x00}, {0xA9, 0xA9, 0x00}});
  // In UTF-8 a byte from 0x80 up is only ever part of a longer character, so it maps to itself
  // with class 0. C3 A9 together are e acute, but neither byte alone is a letter.
  for (int b = 0x80; b < 0x100; ++b) {
    EXPECT_EQ(h.class_table()[b], 0) << b;
    EXPECT_EQ(h.upcase_map()[b], b) << b;
  }
}

// UTF-16LE is a known encoding that transcode accepts, yet it cannot be the host's current one. A
// refused change throws and leaves the earlier encoding in force, here the default Windows-1252.
TEST(EncodingTables, UnknownOrWideEncodingsCannotBeCurrent) {
  host h;
  EXPECT_THROW(h.set_encoding(99), host_error);
  EXPECT_THROW(h.set_encoding(encoding_id::utf_16le), host_error);
  EXPECT_EQ(h.encoding(), encoding_id::windows_1252);
}

TEST(EncodingTable, NamesAndIds) {
  ASSERT_NE(find_encoding(encoding_id::utf_16le), nullptr);
  EXPECT_EQ(find_encoding(encoding_id::utf_16le)->name, "UTF-16LE");
  EXPECT_EQ(find_encoding("windows-1252")->id, encoding_id::windows_1252);
  EXPECT_EQ(find_encoding("ISO-8859-15")->id, encoding_id::iso_8859_15);
  EXPECT_EQ(find_encoding("UTF-8")->max_char_bytes, 4);
  EXPECT_EQ(find_encoding(12345), nullptr);
  EXPECT_EQ(find_encoding("KLINGON"), nullptr);
}

// What people type, in any case, names one encoding; near misses name none.
TEST(EncodingTable, NamesAndAliasesAsTyped) {
  // A name has to match as a whole: a trailing space, comma or hyphen is not trimmed, and a
  // beginning such as "cp125" is not completed. "koi8" alone gives nothing, although KOI8-R and
  // KOI8-U are both known.
  const struct {
    const char* typed;
    std::int32_t id;  // 0: no encoding
  } cases[] = {
      {"latin1", encoding_id::iso_8859_1},
      {"ISO8859-1", encoding_id::iso_8859_1},
      {"iso_8859-1", encoding_id::iso_8859_1},
      {"cp1252", encoding_id::windows_1252},
      {"Windows-1252", encoding_id::windows_1252},
      {"latin-9", encoding_id::iso_8859_15},
      {"LATIN9", encoding_id::iso_8859_15},
      {"latin2", encoding_id::iso_8859_2},
      {"CP1250", encoding_id::windows_1250},
      {"ascii", encoding_id::us_ascii},
      {"us-ascii", encoding_id::us_ascii},
      {"ansi_x3.4-1968", encoding_id::us_ascii},
      {"cp1140", encoding_id::ebcdic_1140},
      {"ibm1047", encoding_id::ebcdic_1047},
      {"utf8", encoding_id::utf_8},
      {"sjis", encoding_id::shift_jis},
      {"Shift-JIS", encoding_id::shift_jis},
      {"eucjp", encoding_id::euc_jp},
      {"cp1251", encoding_id::windows_1251},
      {"Windows-1257", encoding_id::windows_1257},
      {"latin7", encoding_id::iso_8859_13},
      {"iso8859-16", encoding_id::iso_8859_16},
      {"koi8u", encoding_id::koi8_u},
      {"KOI8-R", encoding_id::koi8_r},
      {"cp850", encoding_id::ibm850},
      {"850", encoding_id::ibm850},
      {"MacRoman", encoding_id::macintosh},
      {"greek", encoding_id::iso_8859_7},
      {"koi8", 0},
      {"ISO-8859-14", 0},
      {"utf16le", encoding_id::utf_16le},
      {"UTF-16be", encoding_id::utf_16be},
      {"", 0},
      {"latin", 0},
      {"latin1 ", 0},
      {"UTF-8-", 0},
      {"cp125", 0},
      {"ISO-8859-1,", 0},
  };
  for (const auto& c : cases) {
    const encoding* e = find_encoding(std::string_view(c.typed));
    // Turns "not found" into 0 to fit the table above, which works as long as no encoding has the
    // id 0.
    EXPECT_EQ(e == nullptr ? 0 : e->id, c.id) << c.typed;
  }
}

// Each name and alias stands for one row only, and the list of known names
// shows every one of them.
TEST(EncodingTable, EveryNameIsOneRowsAndListed) {
  const std::string listed = known_encoding_names();
  for (const encoding& e : known_encodings()) {
    // Compares addresses, so the lookup must return this very row. An alias repeated in a second
    // row would fail here for one of the two; the loop variables must stay references for this to
    // hold.
    EXPECT_EQ(find_encoding(e.name), &e) << e.name;
    EXPECT_NE(listed.find(e.name), std::string::npos) << e.name;
    for (std::string_view alias : e.aliases) {
      // Unused alias slots are empty strings, and an empty name finds no encoding, so they are
      // passed over.
      if (!alias.empty()) {
        EXPECT_EQ(find_encoding(alias), &e) << alias;
        EXPECT_NE(listed.find(alias), std::string::npos) << alias;
      }
    }
  }
}

// The text and its expected form must have the same number of bytes, because the service gets one
// buffer and one length and has no way to report a new size.
struct UpcaseCase {
  const char* name;
  std::int32_t encoding;
  std::string text;
  std::string expected;
};

// Holds no host, since the encoding to build it with comes from the parameter, which the test body
// reads.
class UpcaseInPlace : public testing::TestWithParam<UpcaseCase> {};

TEST_P(UpcaseInPlace, KeepsTheLength) {
  const UpcaseCase& c = GetParam();
  host h(c.encoding);
  // A copy, because the service writes into the buffer and the case itself is const.
  std::string buffer = c.text;
  EXPECT_EQ(h.services().upcase_in_place(buffer.data(), static_cast<std::int32_t>(buffer.size())),
            0u);
  EXPECT_EQ(buffer, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpcaseInPlace,
    testing::Values(UpcaseCase{"Ascii", encoding_id::utf_8, "euro=a4", "EURO=A4"},
                    UpcaseCase{"TwoByteLetters", encoding_id::utf_8, "\xC3\xA9t\xC3\xA9",
                               "\xC3\x89T\xC3\x89"},
                    UpcaseCase{"SharpSStays", encoding_id::utf_8,
                               "stra\xC3\x9F"
                               "e",
                               "STRA\xC3\x9F"
                               "E"},
                    UpcaseCase{"YDiaeresisToTwoBytes", encoding_id::utf_8, "\xC3\xBF", "\xC5\xB8"},
                    UpcaseCase{"ShorterUpperCaseStays", encoding_id::utf_8,
                               "\xC4\xB1"
                               "a",
                               "\xC4\xB1"
                               "A"},
                    UpcaseCase{"InvalidByteStays", encoding_id::utf_8,
                               "a\xFF"
                               "b",
                               "A\xFF"
                               "B"},
                    UpcaseCase{"IncompleteTailStays", encoding_id::utf_8, "a\xC3", "A\xC3"},
                    UpcaseCase{"EuroSignStays", encoding_id::utf_8,
                               "\xE2\x82\xAC"
                               "x",
                               "\xE2\x82\xAC"
                               "X"},
                    UpcaseCase{"SingleByteUsesTheMap", encoding_id::windows_1252,
                               "\xE9\xFF"
                               "b",
                               "\xC9\x9F"
                               "B"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(UpcaseInPlaceArguments, NegativeLengthIsRefused) {
  host h(encoding_id::utf_8);
  char buffer[] = "abc";
  EXPECT_EQ(h.services().upcase_in_place(buffer, -1), status_code::bad_argument);
  EXPECT_STREQ(buffer, "abc");
  // With a length of 0 there is nothing to read or write, so a null buffer is accepted.
  EXPECT_EQ(h.services().upcase_in_place(nullptr, 0), 0u);
}

}  // namespace
}  // namespace hostsim
