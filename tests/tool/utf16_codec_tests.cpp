// UTF-16 to UTF-8 and back, UTF-16 input read as UTF-8 through a source
// that cuts it anywhere, and output written back in UTF-16: exact for valid
// text, and a refusal that says where for anything else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/tool_error.hpp"
#include "common/utf16_codec.hpp"
#include "input/byte_source.hpp"
#include "input/utf16_source.hpp"
#include "output/output_sink.hpp"
#include "utf16_text.hpp"

namespace {

using namespace std::string_literals;
using eurox::utf16_order;
using eurox_test::in_utf16;

constexpr utf16_order kOrders[] = {utf16_order::little_endian, utf16_order::big_endian};

bool little(utf16_order order) {
  return order == utf16_order::little_endian;
}

// Texts with characters of every UTF-8 length, a byte order mark, the last
// code point below the surrogates and above them, and the highest.
const std::string kTexts[] = {"",
                              "Datum;Betrag\r\n",
                              "\xEF\xBB\xBF"
                              "\xC3\x9C"
                              "berweisung\t\xE2\x82\xAC"
                              "1.234,56\n",
                              "\xF0\x9F\x98\x80 x \xE4\xB8\xAD\xE6\x96\x87",
                              "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80",
                              "\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
                              "eight ascii bytes and then \xC3\xA4 and more ascii after it"};

TEST(Utf16Codec, ValidTextConvertsBothWaysAsTheHostConvertsIt) {
  for (const utf16_order order : kOrders) {
    for (const std::string& text : kTexts) {
      SCOPED_TRACE(::testing::PrintToString(text) + " " + std::string(eurox::utf16_name(order)));
      const std::string utf16 = in_utf16(text, little(order));
      std::string utf8(utf16.size() / 2 * 3, '\0');
      const eurox::utf16_decoded decoded =
          eurox::utf16_to_utf8(utf16, order, utf8.data(), utf8.size());
      EXPECT_EQ(decoded.consumed, utf16.size());
      EXPECT_EQ(decoded.unpaired, 0);
      EXPECT_EQ(utf8.substr(0, decoded.written), text);
      std::string back = "kept";
      EXPECT_EQ(eurox::append_utf16(text, order, back), text.size());
      EXPECT_EQ(back, "kept" + utf16);
    }
  }
}

struct decode_case {
  std::string bytes;  // little-endian
  std::size_t capacity;
  std::size_t consumed;
  std::string written;
  std::uint16_t unpaired;
};

// Where decoding stops: before what the end cuts or what does not fit (the
// caller gives more), and at an unpaired surrogate, in both byte orders.
TEST(Utf16Codec, StopsBeforeACutCharacterAndAtAnUnpairedSurrogate) {
  const decode_case cases[] = {
      {"5\0\x33"s, 8, 2, "5", 0},                              // half a unit at the end
      {"5\0\x3D\xD8"s, 8, 2, "5", 0},                          // a pair's first unit at the end
      {"5\0\x3D\xD8\x00\xDE"s, 8, 6, "5\xF0\x9F\x98\x80", 0},  // the pair whole
      {"5\0\x3D\xD8"
       "6\0"s,
       8, 2, "5", 0xD83D},              // a first unit without its second
      {"\x00\xDE"s, 8, 0, "", 0xDE00},  // a second unit alone
      {"a\0b\0c\0d\0\x00\xDC"s, 16, 8, "abcd", 0xDC00},
      {"\xAC\x20\xAC\x20"s, 4, 2, "\xE2\x82\xAC", 0},  // the second euro sign does not fit
      {"a\0b\0c\0\xE4\0e\0f\0g\0h\0i\0"s, 3, 6, "abc", 0},
      {"a\0b\0c\0\xE4\0e\0f\0g\0h\0i\0"s, 16, 18,
       "abc\xC3\xA4"
       "efghi",
       0}};
  for (const utf16_order order : kOrders) {
    for (const decode_case& c : cases) {
      std::string bytes = c.bytes;
      if (!little(order)) {
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
          std::swap(bytes[i], bytes[i + 1]);
        }
      }
      SCOPED_TRACE(::testing::PrintToString(bytes));
      std::string out(c.capacity, '\0');
      const eurox::utf16_decoded decoded =
          eurox::utf16_to_utf8(bytes, order, out.data(), out.size());
      EXPECT_EQ(decoded.consumed, c.consumed);
      EXPECT_EQ(out.substr(0, decoded.written), c.written);
      EXPECT_EQ(decoded.unpaired, c.unpaired);
    }
  }
}

TEST(Utf16Codec, InvalidUtf8IsConvertedOnlyUpToIt) {
  const struct {
    std::string text;
    std::size_t converted;
  } cases[] = {{"ab\xFF"
                "cd",
                2},
               {"a\xE2\x82", 1},     // a sequence the end cuts
               {"\xED\xA0\x80", 0},  // a surrogate in UTF-8
               {"0123456789\xC0\xAF", 10}};
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(eurox::append_utf16(c.text, utf16_order::little_endian, out), c.converted);
    EXPECT_EQ(out, in_utf16(c.text.substr(0, c.converted), true));
  }
}

// Gives its bytes in pieces of 1, 2, 3, 5 and 7 bytes in turn: the reads of a
// pipe, cutting units and pairs everywhere.
class piecemeal_source final : public eurox::byte_source {
 public:
  explicit piecemeal_source(std::string bytes) : bytes_(std::move(bytes)) {}

  std::size_t read(char* into, std::size_t capacity) override {
    static constexpr std::size_t kPieces[] = {1, 2, 3, 5, 7};
    const std::size_t n =
        std::min({capacity, kPieces[reads_++ % std::size(kPieces)], bytes_.size() - at_});
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
  std::size_t reads_ = 0;
};

struct read_back {
  std::string text;
  std::string failure;  // the input_error's message, if one came
};

// Everything the source gives, asked for in reads of 1 to 4 bytes.
read_back read_all(eurox::byte_source& source) {
  read_back got;
  char buffer[4];
  try {
    for (std::size_t ask = 1;; ask = ask % 4 + 1) {
      const std::size_t n = source.read(buffer, ask);
      if (n == 0) {
        break;
      }
      got.text.append(buffer, n);
    }
  } catch (const eurox::input_error& error) {
    got.failure = error.what();
  }
  return got;
}

TEST(Utf16Source, GivesTheTextWhereverReadsAndBlocksCutIt) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += kTexts[static_cast<std::size_t>(i) % std::size(kTexts)] + "\n";
  }
  for (const utf16_order order : kOrders) {
    for (const std::size_t block : {4, 5, 6, 7, 64, 4096}) {
      piecemeal_source bytes(in_utf16(text, little(order)));
      eurox::utf16_source source(bytes, order, "x", block);
      const read_back got = read_all(source);
      EXPECT_EQ(got.failure, "") << block;
      EXPECT_TRUE(got.text == text) << block;
      EXPECT_EQ(source.utf16_bytes(), in_utf16(text, true).size());
      EXPECT_EQ(source.utf8_bytes(), text.size());
    }
  }
}

// What comes before the first invalid unit is given; then the refusal, with
// the line it stands on and its byte offset from the input's start.
TEST(Utf16Source, InvalidUtf16IsRefusedWhereItStands) {
  const struct {
    std::string bytes;  // after "1\n2\n" in UTF-16LE
    std::string failure;
  } cases[] = {
      {"\x00\xD8"
       "3\0"s,
       "u.txt:3: invalid UTF-16LE at byte offset 8: a surrogate 0xD800 without its pair; the "
       "input is not read from this record on"},
      {"3\0\x00\xDC"s,
       "u.txt:3: invalid UTF-16LE at byte offset 10: a surrogate 0xDC00 without its pair; the "
       "input is not read from this record on"},
      {"3\0\x33"s,
       "u.txt:3: invalid UTF-16LE at byte offset 10: the input ends in an odd byte, half a "
       "UTF-16 unit; the input is not read from this record on"},
      {"3\0\x3D\xD8"s,
       "u.txt:3: invalid UTF-16LE at byte offset 10: the input ends in a first surrogate "
       "without its second; the input is not read from this record on"},
      {"3\0\x3D\xD8\x33"s,
       "u.txt:3: invalid UTF-16LE at byte offset 12: the input ends in an odd byte, half a "
       "UTF-16 unit; the input is not read from this record on"}};
  for (const auto& c : cases) {
    for (const std::size_t block : {4, 4096}) {
      piecemeal_source bytes(in_utf16("1\n2\n", true) + c.bytes);
      eurox::utf16_source source(bytes, utf16_order::little_endian, "u.txt", block);
      const read_back got = read_all(source);
      EXPECT_EQ(got.failure, c.failure);
      EXPECT_EQ(got.text.substr(0, 4), "1\n2\n");
      EXPECT_LE(got.text.size(), 5u);  // and the "3" when it came before
    }
  }
}

}  // namespace

// The output sink writes UTF-8 back as UTF-16 a piece at a time: however a
// piece's end falls in a character, the file holds the whole buffer's
// UTF-16; and what is no UTF-8 fails the sink.
TEST(Utf16Sink, WritesWhatTheWholeBufferConvertsTo) {
  std::string text;
  while (text.size() < 3 * eurox::output_sink::kFlushSize + 100) {
    for (const std::string& piece : kTexts) {
      text += piece;
    }
  }
  for (const utf16_order order : kOrders) {
    // Every place a character may stand where a piece ends.
    for (std::size_t shift = 0; shift < 4; ++shift) {
      SCOPED_TRACE(shift);
      const std::string written = std::string(shift, 'a') + text;
      std::FILE* file = std::tmpfile();
      ASSERT_NE(file, nullptr);
      {
        eurox::output_sink sink(fileno(file));
        sink.write_as(order);
        sink.buffer() = written;
        sink.flush();
        EXPECT_TRUE(sink.ok());
      }
      std::string expected;
      ASSERT_EQ(eurox::append_utf16(written, order, expected), written.size());
      std::string got(expected.size() + 1, '\0');
      std::rewind(file);
      got.resize(std::fread(got.data(), 1, got.size(), file));
      std::fclose(file);
      EXPECT_TRUE(got == expected) << got.size() << " bytes, not " << expected.size();
    }
  }
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  eurox::output_sink sink(fileno(file));
  sink.write_as(utf16_order::little_endian);
  sink.buffer() = "1,5\n\xFF\n";
  sink.flush();
  EXPECT_EQ(sink.error(), EILSEQ);
  std::fclose(file);
}

// A buffer ends where the stage that filled it stopped, which may be inside
// a character (a long record goes out in pieces): the character is written
// whole once the next buffer gives the bytes it lacks, on this thread or
// the writing one. An output that ends inside a character fails the sink.
TEST(Utf16Sink, JoinsACharacterThatTwoBuffersShare) {
  const std::string text =
      "a\xE2\x82\xAC"
      "b\xF0\x9D\x84\x9E"
      "c\xC3\xA4";
  for (const utf16_order order : kOrders) {
    std::string expected;
    ASSERT_EQ(eurox::append_utf16(text, order, expected), text.size());
    for (const bool behind : {false, true}) {
      for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(std::to_string(cut) + (behind ? ", written behind" : ""));
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        {
          eurox::output_sink sink(fileno(file));
          if (behind) {
            sink.write_behind();
          }
          sink.write_as(order);
          sink.buffer() = text.substr(0, cut);
          sink.flush();
          sink.buffer() = text.substr(cut);
          sink.flush();
          sink.write_as(std::nullopt);
          EXPECT_TRUE(sink.ok()) << sink.error();
        }
        std::string got(expected.size() + 1, '\0');
        std::rewind(file);
        got.resize(std::fread(got.data(), 1, got.size(), file));
        std::fclose(file);
        EXPECT_TRUE(got == expected) << got.size() << " bytes, not " << expected.size();
      }
    }
  }
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  eurox::output_sink sink(fileno(file));
  sink.write_as(utf16_order::big_endian);
  sink.buffer() = "1,5\n\xE2\x82";
  sink.flush();
  EXPECT_TRUE(sink.ok());
  sink.write_as(std::nullopt);
  EXPECT_EQ(sink.error(), EILSEQ);
  std::fclose(file);
}
