// The CSV columns of an input, found before any chunk is read: what passes
// through unread, and where the records after it begin.
#include "pipeline/columns_finding_stage.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "input/encoding_converter.hpp"

namespace {

using eurox::columns_finding_stage;
using found = columns_finding_stage::found;

const std::string kMark = "\xEF\xBB\xBF";

eurox::csv_settings header_settings() {
  eurox::csv_settings csv;
  csv.delimiter = ';';
  csv.header = true;
  csv.columns = {{"Betrag", 0}};
  return csv;
}

// The header in the second run the reader hands out: the first run waits
// with it, and the lines of both count for the records after it.
TEST(ColumnsFindingStage, HeaderInALaterRunPassesThroughWithEverythingAboveIt) {
  const eurox::csv_settings csv = header_settings();
  eurox::encoding_converter names("UTF-8", "UTF-8");
  columns_finding_stage stage(csv, &names, kMark, true, "umsatz.csv");
  const std::string first = "Konto;DE00 1234\nZeitraum;Januar\n";
  const std::string second = "\nBuchungstag;Betrag\r\n02.01.;-850,00\n";
  EXPECT_FALSE(stage.begin(first));
  EXPECT_FALSE(stage.take({first, true}));
  EXPECT_FALSE(stage.known());
  const std::optional<found> header = stage.take({second, true});
  ASSERT_TRUE(header);
  EXPECT_TRUE(stage.known());
  EXPECT_EQ(header->passed(), kMark + first + "\nBuchungstag;Betrag\r\n");
  EXPECT_EQ(header->rest().bytes, "02.01.;-850,00\n");
  EXPECT_TRUE(header->rest().whole);
  EXPECT_EQ(header->rest_line, 5u);
  EXPECT_EQ(header->columns->delimiter, ';');
  EXPECT_EQ(header->columns->chosen.listed, (std::vector<bool>{false, true}));
  EXPECT_EQ(header->columns->header_cells, 2u);
  EXPECT_FALSE(stage.finish());
}

// The input ends while its runs are held: a header that is its last record
// is found then; an input of a byte order mark alone keeps the mark, with a
// header or without.
TEST(ColumnsFindingStage, WhatIsHeldAtTheEndIsHandedOn) {
  eurox::encoding_converter names("UTF-8", "UTF-8");
  {
    const eurox::csv_settings csv = header_settings();
    columns_finding_stage stage(csv, &names, "", true, "umsatz.csv");
    const std::string input = "Konto;1\n\nBuchungstag;Betrag";
    EXPECT_FALSE(stage.begin(input));
    EXPECT_FALSE(stage.take({input, true}));
    const std::optional<found> header = stage.finish();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->passed(), input);
    EXPECT_EQ(header->rest().bytes, "");
    EXPECT_EQ(header->rest_line, 3u);
  }
  for (const bool with_header : {true, false}) {
    SCOPED_TRACE(with_header ? "with a header" : "without one");
    eurox::csv_settings csv = header_settings();
    csv.header = with_header;
    csv.columns = {{"", 2}};
    columns_finding_stage stage(csv, &names, kMark, true, "umsatz.csv");
    const std::optional<found> mark = stage.finish();
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->passed(), kMark);
    EXPECT_EQ(mark->rest().bytes, "");
    EXPECT_TRUE(stage.known());
  }
}

}  // namespace
