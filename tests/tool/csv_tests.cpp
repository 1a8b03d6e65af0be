// `eurox read --csv`: the input comes back byte for byte with the chosen cells replaced.
#include <gtest/gtest.h>

#include "param_name.hpp"

#include <string>
#include <vector>

#include "run_eurox.hpp"
#include "tool_case.hpp"

namespace eurox_test {
namespace {

class CsvTest : public ::testing::TestWithParam<tool_case> {};

TEST_P(CsvTest, GivesTheExpectedOutputMessagesAndStatus) {
  tool_case c = GetParam();
  c.args.insert(c.args.begin(), "--csv");
  expect_run(c);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CsvTest,
    ::testing::Values(
        tool_case{"ColumnsByNumber", {"--columns", "1,3"}, "1,5;x;2,5\n", "1.5;x;2.5\n"},
        tool_case{"QuotedCellIsReadUnquoted",
                  {"--columns", "1"},
                  "\"1.234,56\";\"a;b\"\n",
                  "1234.56;\"a;b\"\n"},
        // Blanks, odd quotes and empty cells around a replaced cell stay as they
        // were; an empty cell read is the missing value, an empty cell again.
        tool_case{"OtherBytesPassThrough",
                  {"--columns", "3"},
                  " x ; \"q\"\"q\" ;\r\n;;\r\n",
                  " x ; \"q\"\"q\" ;\r\n;;\r\n"},
        tool_case{"MissingTextChosen",
                  {"--columns", "1,2", "--missing", "NA"},
                  ";x\n",
                  "NA;x\n",
                  "<stdin>:1: 0x8000A008: text is not a number: x\neurox: 1 of 2 fields refused: 1 "
                  "\xC3\x97 \"x\" (text is not a number)\n",
                  1},
        tool_case{"LastRecordWithoutLineEnd", {"--columns", "2"}, "1;2,5\n3;4,5", "1;2.5\n3;4.5"},
        tool_case{"ShortRecordPassesThrough", {"--columns", "2"}, "1\n2;3,5\n", "1\n2;3.5\n"},
        tool_case{"BlankLinesBetweenRecordsPassThrough",
                  {"--columns", "1"},
                  "1,5\n\n\r\n2,5\n",
                  "1.5\n\n\r\n2.5\n"},
        tool_case{"LineBreakInsideAReplacedCell",
                  {"--columns", "1"},
                  "\"1\n2\";x\n",
                  "\"1\n2\";x\n",
                  "<stdin>:1: 0x8000A008: text is not a number: 1\\n2\neurox: 1 of 1 field "
                  "refused: 1 \xC3\x97 text is not a number\n",
                  1},
        // Messages name the line on which the record starts.
        tool_case{"RefusedCellsNameTheRecordsLine",
                  {"--columns", "3"},
                  "a;\"x\ny\";(1(\nb;z;-\n",
                  "a;\"x\ny\";(1(\nb;z;-\n",
                  "<stdin>:1: 0x8001D823: misplaced '(': (1(\n"
                  "<stdin>:3: 0x8001D828: sign without digits: -\n"
                  "eurox: 2 of 2 fields refused: 1 \xC3\x97 misplaced '(', 1 \xC3\x97 \"-\" (sign "
                  "without digits)\n",
                  1},
        tool_case{"ConvertedCellOtherBytesStayUtf8", {"--columns", "1"}, "€1,5;ä\n", "1.5;ä\n"},
        // A number text holding the delimiter is quoted (no delimiter given
        // can be a byte of a number's input; the exponent's 'e' can be one).
        tool_case{"DelimiterInTheValueIsQuoted",
                  {"--delimiter", "e", "--columns", "1"},
                  "10.000.000.000.000.000.000.000ex\n",
                  "\"1e+22\"ex\n"},
        tool_case{"TabDelimiter", {"--delimiter", "\\t", "--columns", "1"}, "1,5\tx\n", "1.5\tx\n"},
        tool_case{"RawCells",
                  {"--raw", "--columns", "2"},
                  "a;1,5\n",
                  "a;0x00000000 0x3FF8000000000000 8\n"}),
    test_names::param_name);

// A bank export: account lines above the header, which is the first record
// holding every named column.
const std::string kExport =
    "Konto;DE00 1234 5678\n"
    "Zeitraum;01.01.2024 - 31.01.2024\n"
    "\n"
    "Buchungstag;Betrag;Saldo nach Buchung\n"
    "02.01.2024;-12,50;1.000,00\n";
const std::string kExportRead =
    "Konto;DE00 1234 5678\n"
    "Zeitraum;01.01.2024 - 31.01.2024\n"
    "\n"
    "Buchungstag;Betrag;Saldo nach Buchung\n"
    "02.01.2024;-12.5;1000\n";

INSTANTIATE_TEST_SUITE_P(
    Header, CsvTest,
    ::testing::Values(
        // A name with a comma, quoted as a CSV cell.
        tool_case{"QuotedNameHoldsAComma",
                  {"--header", "--columns", "\"Donorregister, vastgelegde keuze (x 1 000)\",Jaar"},
                  "Jaar,\"Donorregister, vastgelegde keuze (x 1 000)\"\n2020,\"1.234,5\"\n",
                  "Jaar,\"Donorregister, vastgelegde keuze (x 1 000)\"\n2020,1234.5\n"},
        tool_case{"HeaderPassesThroughAndNamesColumns",
                  {"--header", "--columns", "price"},
                  "a;price\nx;1,5\n",
                  "a;price\nx;1.5\n"},
        // Digits are a column number, even where a header cell is "1".
        tool_case{"NumberIsAColumnNumber",
                  {"--header", "--columns", "1"},
                  "2;1\n7,5;8,5\n",
                  "2;1\n7.5;8,5\n"},
        tool_case{
            "NumbersWithHeader", {"--header", "--columns", "2"}, "a;b\nx;1,5\n", "a;b\nx;1.5\n"},
        tool_case{"AccountLinesAboveTheHeaderPassThrough",
                  {"--header", "--columns", "Betrag", "--columns", "Saldo nach Buchung"},
                  kExport,
                  kExportRead},
        tool_case{"ListInOneValue",
                  {"--header", "--columns", "Betrag,Saldo nach Buchung"},
                  kExport,
                  kExportRead},
        tool_case{"NamesIgnoreCaseAndBlanksWhenUnique",
                  {"--header", "--columns", "betrag,SALDO NACH BUCHUNG"},
                  kExport,
                  kExportRead},
        tool_case{"ByteOrderMarkPassesThroughAndIsNoPartOfTheName",
                  {"--header", "--columns", "Betrag"},
                  "\xEF\xBB\xBF"
                  "Betrag;Text\n1,5;a\n",
                  "\xEF\xBB\xBF"
                  "Betrag;Text\n1.5;a\n"},
        // Names are typed in UTF-8 and compared with the header converted.
        tool_case{"NameAsTypedMatchesLatin1Header",
                  {"--header", "--input-encoding", "ISO-8859-1", "--columns", "Gebühr"},
                  "Text;Geb\xFChr\nM\xFCnchen;1,5\n",
                  "Text;Geb\xFChr\nM\xFCnchen;1.5\n"},
        tool_case{"NameFoldsLatin1Capitals",
                  {"--header", "--input-encoding", "ISO-8859-1", "--columns", "GEBÜHR"},
                  "Geb\xFChr\n2,5\n",
                  "Geb\xFChr\n2.5\n"},
        tool_case{"InputWithoutRecordsHasNoHeaderToFind",
                  {"--header", "--columns", "Betrag"},
                  "\xEF\xBB\xBF\r\n\n",
                  "\xEF\xBB\xBF\r\n\n"},
        tool_case{"UnknownHeaderName",
                  {"--header", "--columns", "cost"},
                  "a;price\nx;1,5\n",
                  "",
                  "eurox: <stdin>: no record among the first 2 holds every column asked for "
                  "('cost'); closest is record 1, without 'cost': 'a', 'price'; the cells were "
                  "split at ';', the delimiter found in the first records (--delimiter sets "
                  "another)\n",
                  2},
        tool_case{"HeaderBeyondTheSearch",
                  {"--header", "--header-search", "2", "--columns", "Betrag"},
                  kExport,
                  "",
                  "eurox: <stdin>: no record among the first 2 holds every column asked for "
                  "('Betrag'); closest is record 1, without 'Betrag': 'Konto', "
                  "'DE00 1234 5678'; the cells were split at ';', the delimiter found in the "
                  "first records (--delimiter sets another)\n",
                  2},
        tool_case{"DuplicateNameNamesItsColumns",
                  {"--header", "--columns", "Betrag"},
                  "Betrag;x;Betrag\n1;2;3\n",
                  "",
                  "eurox: <stdin>: --columns: the header holds 'Betrag' in columns 1 and 3; give "
                  "the number of the one to read\n",
                  2},
        tool_case{"ColumnNumberPastTheHeader",
                  {"--header", "--columns", "Betrag,9"},
                  kExport,
                  "",
                  "eurox: <stdin>: --columns 9: the header has only 3 columns\n",
                  2},
        // Messages count the lines above the header.
        tool_case{"LineNumbersCountTheLinesAboveTheHeader",
                  {"--header", "--columns", "Betrag"},
                  kExport + "03.01.2024;x;1\n",
                  kExportRead.substr(0, kExportRead.rfind(";1000")) + ";1.000,00\n03.01.2024;x;1\n",
                  "<stdin>:6: 0x8000A008: text is not a number: x\neurox: 1 of 2 fields refused: 1 "
                  "\xC3\x97 \"x\" (text is not a number)\n",
                  1},
        tool_case{"ColumnNoRecordReachedIsReportedAtTheEnd",
                  {"--columns", "2,5"},
                  "1;2\n3;4;5\n",
                  "1;2\n3;4;5\n",
                  "eurox: <stdin>: --columns 5: no record reached that column (the widest had 3)\n",
                  2}),
    test_names::param_name);

// A statistics export read without --header: metadata records, the column
// titles, a stray byte after an amount, quoted text and placeholders in
// the chosen columns. Only the numbers change; every other byte stays.
const std::string kStatistics =
    "\"Tabelle 61111-0001\";\"Verbraucherpreisindex\"\r\n"
    "Einheit;\"2020=100\";Quelle: Statistisches Bundesamt\r\n"
    "Jahr;Wert;Ver\xC3\xA4nderung\r\n"
    "2021;103,1;\"3,1\"\r\n"
    "2022;110,2;6,9\r\n"
    "2023;116,7;-\r\n"
    "\"2024\";\"\xE2\x80\xA6\";.\r\n"
    "Stand: 15.01.2025;;\r\n"
    "Saldo;26.851,95|;\"x \"\"q\"\"\"\r\n";
const std::string kStatisticsRead =
    "\"Tabelle 61111-0001\";\"Verbraucherpreisindex\"\r\n"
    "Einheit;\"2020=100\";Quelle: Statistisches Bundesamt\r\n"
    "Jahr;Wert;Ver\xC3\xA4nderung\r\n"
    "2021;103.1;3.1\r\n"
    "2022;110.2;6.9\r\n"
    "2023;116.7;-\r\n"
    "\"2024\";\"\xE2\x80\xA6\";.\r\n"
    "Stand: 15.01.2025;;\r\n"
    "Saldo;26.851,95|;\"x \"\"q\"\"\"\r\n";

INSTANTIATE_TEST_SUITE_P(
    NothingLost, CsvTest,
    ::testing::Values(
        tool_case{
            "RefusedCellsStayAsTheyStood",
            {"--columns", "2,3"},
            kStatistics,
            kStatisticsRead,
            "<stdin>:1: 0x8000A008: text is not a number: Verbraucherpreisindex\n"
            "<stdin>:2: 0x8000A008: text is not a number: 2020=100\n"
            "<stdin>:2: 0x8000A008: text is not a number: Quelle: Statistisches Bundesamt\n"
            "<stdin>:3: 0x8000A008: text is not a number: Wert\n"
            "<stdin>:3: 0x8000A008: text is not a number: Ver\xC3\xA4nderung\n"
            "<stdin>:6: 0x8001D828: sign without digits: -\n"
            "<stdin>:7: 0x8000A008: text is not a number: \xE2\x80\xA6\n"
            "<stdin>:7: .: no digits to read; --lenient reads the missing value\n"
            "<stdin>:9: 0x8000A008: text is not a number: 26.851,95|\n"
            "<stdin>:9: 0x8000A008: text is not a number: x \"q\"\n"
            "eurox: 10 of 17 fields refused: 6 \xC3\x97 text is not a number, 1 \xC3\x97 "
            "\"Wert\" (text is not a number), 1 \xC3\x97 \"-\" (sign without digits), 2 more\n",
            1},
        // Read by the module, but not as a number is meant: kept too.
        tool_case{"CheckedRefusalsStayAsTheyStood",
                  {"--columns", "2"},
                  "a;370.00\nb;\"31.12.2024\"\nc;80,00\n",
                  "a;370.00\nb;\"31.12.2024\"\nc;80\n",
                  "<stdin>:1: 370.00: a '.' before two digits",
                  1,
                  true},
        // The tool's own refusals before the module: too long, not convertible.
        tool_case{"ToolRefusalsStayAsTheyStood",
                  {"--columns", "1,2"},
                  "\"12345678901234567890123456789012345\";\xFF"
                  "5\n",
                  "\"12345678901234567890123456789012345\";\xFF"
                  "5\n",
                  "eurox: 2 of 2 fields refused",
                  1,
                  true},
        tool_case{"RefusedTextReplacesThem",
                  {"--columns", "2,3", "--refused", "NA"},
                  "Jahr;Wert;x\n2023;116,7;-\n2024;;\n",
                  "Jahr;NA;NA\n2023;116.7;NA\n2024;;\n",
                  "eurox: 3 of 6 fields refused",
                  1,
                  true},
        // A text holding the delimiter, a quote or a line break is quoted.
        tool_case{"RefusedAndMissingTextsQuotedWhereTheyMust",
                  {"--columns", "2", "--refused", "a;\"b", "--missing", "\r"},
                  "x;-\ny;\nz;\"\"\n",
                  "x;\"a;\"\"b\"\ny;\"\r\"\nz;\"\r\"\n",
                  "eurox: 1 of 3 fields refused",
                  1,
                  true},
        tool_case{"MissingTextWithALineFeedIsQuoted",
                  {"--columns", "1", "--missing", "n\na"},
                  "\n;1\n",
                  "\n\"n\na\";1\n"},
        // Placeholders named are missing values: the missing text, no refusal.
        tool_case{"PlaceholdersAreMissingValues",
                  {"--columns", "2,3", "--na", "-", "--na", "\xE2\x80\xA6", "--na", " . "},
                  "2023;116,7;-\r\n\"2024\";\"\xE2\x80\xA6\"; . \r\n",
                  "2023;116.7;\r\n\"2024\";;\r\n"},
        tool_case{"RawWritesTheModulesAnswer",
                  {"--raw", "--columns", "2"},
                  "a;x\n",
                  "a;0x8000A008 0xFFFFD10000000000 8\n",
                  "<stdin>:1: 0x8000A008: text is not a number: x\n",
                  1,
                  true}),
    test_names::param_name);

// With a header, a record of another count of cells than the header's is not
// read by position: its chosen cells are kept as they stand, and one message
// gives both counts and the delimiter.
const std::string kSevenNames = "Buchungstag;Valuta;Text;Betrag;Währung;Saldo;Info\n";

INSTANTIATE_TEST_SUITE_P(
    Ragged, CsvTest,
    ::testing::Values(
        // Valuta is missing: read by position, Betrag would be "EUR".
        tool_case{"ShortRecordIsKeptAndReported",
                  {"--header", "--columns", "Betrag,Saldo"},
                  kSevenNames + "02.01.2024;02.01.2024;Miete;-850,00;EUR;3.243,32;x\n" +
                      "05.01.2024;Lohn;\"1.200,00\";\"EUR\";4.443,32;y\n" +
                      "06.01.2024;06.01.2024;Brot;-4,80;EUR;4.438,52;z\n",
                  kSevenNames + "02.01.2024;02.01.2024;Miete;-850;EUR;3243.32;x\n" +
                      "05.01.2024;Lohn;\"1.200,00\";\"EUR\";4.443,32;y\n" +
                      "06.01.2024;06.01.2024;Brot;-4.8;EUR;4438.52;z\n",
                  "<stdin>:3: not read: record has 6 cells, the header 7 (delimiter ';'): 'EUR', "
                  "'y'\neurox: 2 of 6 fields refused: 2 \xC3\x97 record with another count of "
                  "cells than the header\n",
                  1},
        tool_case{"LongRecordIsKeptAndReported",
                  {"--header", "--columns", "2"},
                  "a;b\n1;2,5\n1;\"2,5\";3\n",
                  "a;b\n1;2.5\n1;\"2,5\";3\n",
                  "<stdin>:3: not read: record has 3 cells, the header 2 (delimiter ';'): '2,5'\n"
                  "eurox: 1 of 2 fields refused: 1 \xC3\x97 record with another count of cells "
                  "than the header\n",
                  1},
        // Empty cells at the end count for nothing, on either side.
        tool_case{"TrailingEmptyCellsAside",
                  {"--header", "--columns", "b"},
                  "a;b;c;\n1;2,5;3\n1;2,5;3;;;\n1;2,5;;\n",
                  "a;b;c;\n1;2.5;3\n1;2.5;3;;;\n1;2.5;;\n"},
        // A record that ends before the chosen columns is reported: its
        // amount is nowhere (a real export of this shape gave no word and
        // exit 0). One whose cells are all empty has nothing to read.
        tool_case{"ShortRecordWithoutChosenCellsIsReported",
                  {"--header", "--columns", "Saldo,Info"},
                  kSevenNames + "Summe;;;-854,80\n;\n;;;;;\n",
                  kSevenNames + "Summe;;;-854,80\n;\n;;;;;\n",
                  "<stdin>:2: not read: record has 4 cells, the header 7 (delimiter ';'): no cell "
                  "for column 6, 7\n"
                  "eurox: 2 of 2 fields refused: 2 \xC3\x97 record with another count of cells "
                  "than the header\n",
                  1},
        tool_case{"RecordThatEndsBeforeTheChosenCell",
                  {"--delimiter", ",", "--header", "--columns", "Amount"},
                  "Date,Memo,Amount,\n2012,ab\n2013,\"a,b\",5\n",
                  "Date,Memo,Amount,\n2012,ab\n2013,\"a,b\",5\n",
                  "<stdin>:2: not read: record has 2 cells, the header 3 (delimiter ','): no cell "
                  "for column 3\n"
                  "eurox: 1 of 2 fields refused: 1 \xC3\x97 record with another count of cells "
                  "than the header\n",
                  1},
        // The record's Amount cell is there, and empty, as the header's
        // trailing one is: a missing value, not a refusal.
        tool_case{"EmptyChosenCellBeforeATrailingEmptyOne",
                  {"--delimiter", ",", "--header", "--columns", "Amount"},
                  "Date,Memo,Amount,\n2012,\"a,b\",\n",
                  "Date,Memo,Amount,\n2012,\"a,b\",\n"},
        // A trailing header cell of blanks is absent, as an empty one is.
        tool_case{"TrailingBlankHeaderCellIsAbsent",
                  {"--header", "--columns", "price,amount"},
                  "\"price\";\"amount\"; \n28,03;500\n",
                  "\"price\";\"amount\"; \n28.03;500\n"},
        // The line is the record's, counted from the input's start.
        tool_case{"LineNumbersCountTheLinesAboveTheHeader",
                  {"--header", "--columns", "Betrag"},
                  kExport + "\"03.01.\n2024\";1\n04.01.2024;-3,00;;\n",
                  kExportRead.substr(0, kExportRead.rfind(";1000")) +
                      ";1.000,00\n\"03.01.\n2024\";1\n04.01.2024;-3;;\n",
                  "<stdin>:6: not read: record has 2 cells, the header 3 (delimiter ';'): '1'\n"
                  "eurox: 1 of 3 fields refused: 1 \xC3\x97 record with another count of cells "
                  "than the header\n",
                  1},
        // The delimiter found is the one named.
        tool_case{"TabFileNamesTheTab",
                  {"--header", "--columns", "Betrag"},
                  "Text\tBetrag\tSaldo\nMiete\t-850,00\t1,00\nLohn\t1.200,00\n",
                  "Text\tBetrag\tSaldo\nMiete\t-850\t1,00\nLohn\t1.200,00\n",
                  "<stdin>:3: not read: record has 2 cells, the header 3 (delimiter tab): "
                  "'1.200,00'\neurox: 1 of 2 fields refused: 1 \xC3\x97 record with another count "
                  "of cells than the header\n",
                  1},
        // Without a header there is nothing to compare with: by position.
        tool_case{"WithoutHeaderRecordsAreReadAsTheyAre",
                  {"--columns", "2"},
                  "a;1,5;c\nb;2,5\n",
                  "a;1.5;c\nb;2.5\n"}),
    test_names::param_name);

// Column ranges: "4-19", "4-" to the last column, mixed with numbers and names.
INSTANTIATE_TEST_SUITE_P(
    Ranges, CsvTest,
    ::testing::Values(
        tool_case{"RangeWithoutHeader", {"--columns", "2-3"}, "a;1,5;2,5;x\n", "a;1.5;2.5;x\n"},
        // Without a header, "2-" runs to each record's last column.
        tool_case{"ToEachRecordsLastColumn",
                  {"--columns", "1,3-"},
                  "1,5;x;2,5\n1,5;y;2,5;3,5;4,5\n1,5\n",
                  "1.5;x;2.5\n1.5;y;2.5;3.5;4.5\n1.5\n"},
        // With one, to the header's last column.
        tool_case{"ToTheHeadersLastColumn",
                  {"--header", "--columns", "Land,3-"},
                  "Land;Einheit;2022;2023\n1;Mio;1,5;2,5\n",
                  "Land;Einheit;2022;2023\n1;Mio;1.5;2.5\n"},
        tool_case{"HeaderCellNamedAsTheRangeIsThatColumn",
                  {"--header", "--columns", "2010-2019"},
                  "Land;2000-2009;2010-2019\nDE;1,5;2,5\n",
                  "Land;2000-2009;2010-2019\nDE;1,5;2.5\n"},
        tool_case{"RangePastTheHeader",
                  {"--header", "--columns", "2-5"},
                  "a;b;c\n1;2;3\n",
                  "",
                  "eurox: <stdin>: --columns 2-5: the header has only 3 columns\n",
                  2},
        tool_case{"RangeNoRecordReached",
                  {"--columns", "2-5"},
                  "1;2\n3;4;5\n",
                  "1;2\n3;4;5\n",
                  "eurox: <stdin>: --columns 2-5: no record reached every column given (the "
                  "widest had 3)\n",
                  2},
        tool_case{"RangeEndsBeforeItBegins",
                  {"--columns", "5-3"},
                  "1\n",
                  "",
                  "eurox: --columns: the range 5-3 ends before it begins; give it from the lower "
                  "column, such as 3-5\nTry 'eurox read --help' for more information.\n",
                  2}),
    test_names::param_name);

// The delimiter found in each input's first records; --delimiter still wins.
INSTANTIATE_TEST_SUITE_P(
    Delimiter, CsvTest,
    ::testing::Values(
        // Whole numbers side by side ("0,1200") are no decimal comma where
        // every record splits at ',' into the header's cells; ';', which
        // splits nothing, was taken and the header not found.
        tool_case{"CommaFileWithWholeNumbersSideBySide",
                  {"--header", "--columns", "Importo euro"},
                  "Data,Quantita,Importo euro,Importo Divisa\n30-12-2024,0,1200,0\n"
                  "27-12-2024,3,20,0\n",
                  "Data,Quantita,Importo euro,Importo Divisa\n30-12-2024,0,1200,0\n"
                  "27-12-2024,3,20,0\n"},
        tool_case{"CommaFile",
                  {"--header", "--columns", "Amount"},
                  "Date,Text,Amount\n2024-01-02,\"Rent, January\",\"-850,00\"\n",
                  "Date,Text,Amount\n2024-01-02,\"Rent, January\",-850\n"},
        tool_case{"TabFile",
                  {"--header", "--columns", "Betrag"},
                  "Datum\tBetrag\n02.01.2024\t-850,00\n05.01.2024\t1.200,00\n",
                  "Datum\tBetrag\n02.01.2024\t-850\n05.01.2024\t1200\n"},
        tool_case{"BarFile", {"--columns", "2"}, "a|1,5\nb|2,5\n", "a|1.5\nb|2.5\n"},
        tool_case{"AutoByName",
                  {"--delimiter", "auto", "--columns", "2"},
                  "a\t1,5\nb\t2,5\n",
                  "a\t1.5\nb\t2.5\n"},
        // One column of amounts: the ',' is their decimal sign.
        tool_case{"OneColumnOfAmounts",
                  {"--header", "--columns", "Betrag"},
                  "Betrag\n-850,00\n1.200,00\n",
                  "Betrag\n-850\n1200\n"},
        tool_case{"GivenDelimiterWins",
                  {"--delimiter", ";", "--columns", "1"},
                  "1,5\t2,5\n",
                  "1,5\t2,5\n",
                  "<stdin>:1: 0x8000A008: text is not a number: 1,5\\t2,5",
                  1,
                  true},
        tool_case{"HeaderNotFoundNamesTheGivenDelimiter",
                  {"--delimiter", ";", "--header", "--columns", "Amount"},
                  "Date,Amount\n2024-01-02,-850.00\n",
                  "",
                  "eurox: <stdin>: no record among the first 2 holds every column asked for "
                  "('Amount'); closest is record 1, without 'Amount': 'Date,Amount'; the cells "
                  "were split at ';', as --delimiter says\n",
                  2}),
    test_names::param_name);

// A sign column: its texts negate the values read from the record.
const std::string kSollHaben =
    "Buchungstag;Betrag;Soll/Haben\n"
    "02.01.2024;850,00;S\n"
    "05.01.2024;1.200,00;H\n"
    "06.01.2024;4,80; s \n"
    "07.01.2024;\"2,00\";\"S\"\n"
    "08.01.2024;3,00;\n"
    "09.01.2024;0,00;S\n"
    "10.01.2024;;S\n";

INSTANTIATE_TEST_SUITE_P(
    SignColumn, CsvTest,
    ::testing::Values(
        // The sign column after the amount: known once the record is read.
        tool_case{"SollHaben",
                  {"--header", "--columns", "Betrag", "--sign-column", "Soll/Haben=S"},
                  kSollHaben,
                  "Buchungstag;Betrag;Soll/Haben\n"
                  "02.01.2024;-850;S\n"
                  "05.01.2024;1200;H\n"
                  "06.01.2024;-4.8; s \n"
                  "07.01.2024;-2;\"S\"\n"
                  "08.01.2024;3;\n"
                  "09.01.2024;0;S\n"
                  "10.01.2024;;S\n"},
        tool_case{"WithOutputDecimals",
                  {"--header", "--columns", "Betrag", "--sign-column", "soll/haben=S",
                   "--output-decimals", "2"},
                  "Betrag;Soll/Haben\n12,5;S\n",
                  "Betrag;Soll/Haben\n-12.50;S\n"},
        // An amount with a sign of its own in a negative record is not guessed at.
        tool_case{"SignedAmountIsKeptAndReported",
                  {"--header", "--columns", "Betrag,Gebühr", "--sign-column", "Soll/Haben=S"},
                  "Betrag;Gebühr;Soll/Haben\n\"-850,00\";(1,50);S\n-850,00;1,50;H\n",
                  "Betrag;Gebühr;Soll/Haben\n\"-850,00\";(1,50);S\n-850;1.5;H\n",
                  "<stdin>:2: not read: the amount has a sign of its own, and sign column "
                  "'Soll/Haben' holds 'S': -850,00\n"
                  "<stdin>:2: not read: the amount has a sign of its own, and sign column "
                  "'Soll/Haben' holds 'S': (1,50)\n"
                  "eurox: 2 of 4 fields refused: 2 \xC3\x97 amount with a sign of its own in a "
                  "signed record\n",
                  1},
        tool_case{"NameWithABlankAndSeveralValues",
                  {"--header", "--columns", "Bedrag", "--sign-column", "Af Bij=Af, D"},
                  "Bedrag;Af Bij\n1,5;Af\n2,5;Bij\n3,5;d\n",
                  "Bedrag;Af Bij\n-1.5;Af\n2.5;Bij\n-3.5;d\n"},
        tool_case{"ByNumberWithoutHeader",
                  {"--columns", "1,3", "--sign-column", "2=D,Debit"},
                  "1,5;D;2\n1,5;C;2\n1,5;debit;2\n1,5\n",
                  "-1.5;D;-2\n1.5;C;2\n-1.5;debit;-2\n1.5\n"},
        // Latin-1 letters match whatever their case, in the input's encoding.
        tool_case{"Latin1LettersIgnoreCase",
                  {"--input-encoding", "ISO-8859-1", "--columns", "1", "--sign-column", "2=ä"},
                  "1,5;\xC4\n2,5;a\n",
                  "-1.5;\xC4\n2.5;a\n"},
        // The header must hold the sign column too.
        tool_case{"HeaderNeedsTheSignColumn",
                  {"--header", "--columns", "Betrag", "--sign-column", "S/H=S"},
                  "Betrag;Soll/Haben\n1;S\n",
                  "",
                  "eurox: <stdin>: no record among the first 2 holds every column asked for "
                  "('Betrag', 'S/H'); closest is record 1, without 'S/H': 'Betrag', "
                  "'Soll/Haben'; the cells were split at ';', the delimiter found in the first "
                  "records (--delimiter sets another)\n",
                  2},
        tool_case{"SignColumnReadToo",
                  {"--header", "--columns", "2-", "--sign-column", "Soll/Haben=S"},
                  kSollHaben,
                  "",
                  "eurox: <stdin>: --sign-column 'Soll/Haben': column 3 is read by --columns "
                  "too; the sign column must be another\n",
                  2}),
    test_names::param_name);

INSTANTIATE_TEST_SUITE_P(
    SignColumnUsage, CsvTest,
    ::testing::Values(
        tool_case{"NameNeedsAHeader",
                  {"--columns", "1", "--sign-column", "Soll/Haben=S"},
                  "1\n",
                  "",
                  "eurox: --sign-column: a name needs --header; without it, give the column's "
                  "number from 1\nTry 'eurox read --help' for more information.\n",
                  2},
        tool_case{"NoValues",
                  {"--columns", "1", "--sign-column", "2"},
                  "1\n",
                  "",
                  "--sign-column wants COLUMN=VALUES, such as 'Soll/Haben=S', not \"2\"",
                  2,
                  true},
        tool_case{"EmptyValue",
                  {"--columns", "1", "--sign-column", "2=S,"},
                  "1\n",
                  "",
                  "--sign-column: an empty value",
                  2,
                  true},
        tool_case{"ColumnReadToo",
                  {"--columns", "1-3", "--sign-column", "2=S"},
                  "1\n",
                  "",
                  "--sign-column 2: column read by --columns too",
                  2,
                  true},
        tool_case{"NotWithRaw",
                  {"--raw", "--columns", "1", "--sign-column", "2=S"},
                  "1\n",
                  "",
                  "--sign-column cannot be combined with --raw",
                  2,
                  true}),
    test_names::param_name);

// A quote that the input ends inside of never closed: it is reported with
// the line on which it opened, and from it on the input passes through
// unread; never fewer bytes come out than went in.
INSTANTIATE_TEST_SUITE_P(
    UnclosedQuotes, CsvTest,
    ::testing::Values(
        tool_case{"RestPassesThroughUnread",
                  {"--columns", "1"},
                  "a;b\n\"1,5;x\n2,5;y\n3,5;z\n",
                  "a;b\n\"1,5;x\n2,5;y\n3,5;z\n",
                  "<stdin>:1: 0x8000A008: text is not a number: a\n"
                  "<stdin>: quote opened on line 2 is not closed before the end of the input; from "
                  "there the input is passed through unread\n"
                  "eurox: 1 of 1 field refused: 1 \xC3\x97 \"a\" (text is not a number)\n",
                  1},
        // The cells before the quote in its record are read.
        tool_case{"InAColumnNotRead",
                  {"--columns", "1"},
                  "1,5;2\n3,5;\"x\n4,5;y",
                  "1.5;2\n3.5;\"x\n4,5;y",
                  "<stdin>: quote opened on line 2 is not closed before the end of the input; from "
                  "there the input is passed through unread\n",
                  1},
        tool_case{"AfterADoubledQuote",
                  {"--columns", "1"},
                  "\"a\"\"\n",
                  "\"a\"\"\n",
                  "<stdin>: quote opened on line 1 is not closed before the end of the input; from "
                  "there the input is passed through unread\n",
                  1},
        // A quote as the last byte closes its cell.
        tool_case{"ClosedByTheLastByte", {"--columns", "1"}, "\"1,5\"", "1.5"},
        tool_case{"AfterTheHeader",
                  {"--header", "--columns", "Betrag"},
                  "Betrag;Text\n1,5;\"offen\n2,5;x\n",
                  "Betrag;Text\n1.5;\"offen\n2,5;x\n",
                  "<stdin>: quote opened on line 2 is not closed before the end of the input; from "
                  "there the input is passed through unread\n",
                  1}),
    test_names::param_name);

INSTANTIATE_TEST_SUITE_P(
    Usage, CsvTest,
    ::testing::Values(
        tool_case{"ColumnsNeeded", {}, "1\n", "", "eurox: --csv needs --columns\n", 2, true},
        tool_case{
            "NamesNeedAHeader", {"--columns", "price"}, "1\n", "", "names need --header", 2, true},
        tool_case{"QuoteIsNoDelimiter",
                  {"--delimiter", "\"", "--columns", "1"},
                  "1\n",
                  "",
                  "--delimiter wants one ASCII byte",
                  2,
                  true},
        tool_case{"ColumnZero",
                  {"--columns", "0"},
                  "1\n",
                  "",
                  "eurox: --columns: column numbers start at 1\n"
                  "Try 'eurox read --help' for more information.\n",
                  2},
        // One list per --columns: a second name is no file.
        tool_case{"NameAfterTheListIsNoFile",
                  {"--header", "--columns", "Betrag", "Saldo nach Buchung"},
                  "",
                  "",
                  "'Saldo nach Buchung' follows --columns Betrag",
                  2,
                  true},
        // "-" there is standard input, as anywhere else.
        tool_case{"DashAfterTheListIsStandardInput",
                  {"--header", "--columns", "Betrag", "-"},
                  "Name;Betrag\nAnna;1,5\n",
                  "Name;Betrag\nAnna;1.5\n"}),
    test_names::param_name);

// A statistics table with 72 value columns, read with one range.
TEST(CsvRanges, SeventyTwoValueColumns) {
  std::string table = "Land;Einheit";
  std::string expected = table;
  for (int year = 1950; year < 2022; ++year) {
    table += ";" + std::to_string(year);
  }
  expected = table + "\n";
  table += "\n";
  for (const std::string land : {"DE", "AT"}) {
    table += land + ";Mio";
    expected += land + ";Mio";
    for (int column = 0; column < 72; ++column) {
      table += ";" + std::to_string(column + 1) + "." + std::to_string(100 + column) + ",5";
      expected += ";" + std::to_string((column + 1) * 1000 + 100 + column) + ".5";
    }
    table += "\n";
    expected += "\n";
  }
  for (const std::vector<std::string>& columns :
       {std::vector<std::string>{"--header", "--columns", "3-"},
        std::vector<std::string>{"--header", "--columns", "3-74"},
        std::vector<std::string>{"--header", "--columns", "Einheit,3-"},
        std::vector<std::string>{"--columns", "3-"}}) {
    std::vector<std::string> args{"read", "--csv"};
    args.insert(args.end(), columns.begin(), columns.end());
    SCOPED_TRACE(columns.front() + " " + columns.back());
    const run_result r = run_eurox(args, table);
    if (columns.back() == "Einheit,3-") {
      EXPECT_NE(r.err.find("text is not a number: Mio"), std::string::npos) << r.err;
      continue;
    }
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
  }
}

// A delimiter given is one ASCII byte that no amount holds: one that can be
// part of a number or its sign would cut amounts in two, and the euro sign's
// bytes are no ASCII in any encoding.
TEST(CsvDelimiter, BytesOfNumbersQuotesAndLineBreaksAreRefused) {
  struct refused {
    std::string delimiter;
    std::string why;  // the value as shown, and why not
  };
  const std::vector<refused> cases{
      {"1", "\"1\": part of numbers"},
      {"0", "\"0\": part of numbers"},
      {".", "\".\": part of numbers"},
      {"-", "\"-\": part of numbers"},
      {"+", "\"+\": part of numbers"},
      {"(", "\"(\": part of numbers"},
      {")", "\")\": part of numbers"},
      {"%", "\"%\": part of numbers"},
      {"\"", "\"\"\": the quote encloses cells"},
      {"\r", "\"\\r\": a line break ends records"},
      {"\n", "\"\\n\": a line break ends records"},
      {"\xE2\x82\xAC", "\"\xE2\x82\xAC\": not ASCII"},
#ifndef _WIN32
      // A Windows command line is UTF-16: no argument there is no UTF-8.
      {"\xA4", "\"\\xA4\": not ASCII"},
#endif
      {";;", "\";;\": more than one byte"},
      {"", "\"\": no byte"},
  };
  for (const refused& c : cases) {
    SCOPED_TRACE(c.why);
    const run_result r =
        run_eurox({"read", "--csv", "--columns", "1", "--delimiter", c.delimiter}, "1;2\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "eurox: --delimiter wants one ASCII byte other than a digit, '.', '-', '+', '(', "
              "')', '%', a quote and a line break (such as ';', ',', '|', or \\t or tab for a "
              "tab), or auto, not " +
                  c.why + "\nTry 'eurox read --help' for more information.\n");
    EXPECT_EQ(r.exit_status, 2);
  }
  struct taken {
    std::string delimiter;
    std::string input;
    std::string out;
  };
  for (const taken& c : {taken{";", "x;1,5\n", "x;1.5\n"}, taken{",", "x,\"1,5\"\n", "x,1.5\n"},
                         taken{"|", "x|1,5\n", "x|1.5\n"}, taken{"tab", "x\t1,5\n", "x\t1.5\n"},
                         taken{"\\t", "x\t1,5\n", "x\t1.5\n"}, taken{" ", "x 1,5\n", "x 1.5\n"},
                         taken{"auto", "x;1,5\n", "x;1.5\n"}}) {
    SCOPED_TRACE(c.delimiter);
    const run_result r =
        run_eurox({"read", "--csv", "--columns", "2", "--delimiter", c.delimiter}, c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, 0);
  }
}

// Each input has its own delimiter, found in its own first records.
TEST(CsvDelimiter, EveryInputItsOwn) {
  const scratch_dir dir;
  const std::string semicolons = dir.write("a.csv", "Datum;Betrag\n02.01.;-850,00\n");
  const std::string commas = dir.write("b.csv", "Date,Amount\n2024-01-02,\"-850,00\"\n");
  const std::string tabs = dir.write("c.csv", "Datum\tBetrag\n02.01.\t1.200,50\n");
  const run_result r =
      run_eurox({"read", "--csv", "--header", "--columns", "Betrag", semicolons, tabs, "-"},
                "Betrag|Text\n1,5|x\n");
  EXPECT_EQ(r.out,
            "Datum;Betrag\n02.01.;-850\nDatum\tBetrag\n02.01.\t1200.5\nBetrag|Text\n1.5|x\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
  const run_result amount = run_eurox({"read", "--csv", "--header", "--columns", "Amount", commas});
  EXPECT_EQ(amount.out, "Date,Amount\n2024-01-02,-850\n");
}

// Cells longer than a read block (256 KiB): one not chosen passes through
// in pieces; a chosen one too long to hold passes through as it came and is
// refused with its length; an unclosed quote of any length passes through
// whole. Memory stays bounded (see memory_limit_tests).
TEST(CsvLongCells, PassThroughWhole) {
  const scratch_dir dir;
  const std::string long_text(1 << 20, 'q');
  struct long_case {
    std::string input;
    std::vector<std::string> columns;
    std::string out;
    std::string err_part;
    int exit_status;
  };
  const std::vector<long_case> cases{
      {"1,5;\"" + long_text + "\n\";2,5\n3,5;x;4,5\n",
       {"1,3"},
       "1.5;\"" + long_text + "\n\";2.5\n3.5;x;4.5\n",
       "",
       0},
      {"1,5;\"" + long_text + "\";2,5\n",
       {"2"},
       "1,5;\"" + long_text + "\";2,5\n",
       ":1: 0x80002028: width above the reader's maximum, 1048576 bytes, the reader reads at most "
       "32 (longer than a cell the tool holds: passed through as it came): qqqq",
       1},
      {"1,5;2\n\"" + long_text,
       {"1"},
       "1.5;2\n\"" + long_text,
       ": quote opened on line 2 is not closed before the end of the input",
       1},
  };
  for (const long_case& c : cases) {
    const std::string file = dir.write("long.csv", c.input);
    for (const char* jobs : {"1", "3"}) {
      SCOPED_TRACE(c.columns[0] + std::string(", --jobs ") + jobs);
      const run_result r =
          run_eurox({"read", "--csv", "--jobs", jobs, "--columns", c.columns[0], file});
      EXPECT_TRUE(r.out == c.out) << r.out.size() << " bytes, not " << c.out.size();
      EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
      EXPECT_EQ(r.exit_status, c.exit_status);
    }
  }
}

// A record held to its end (a header counts its cells, a sign column signs
// it) is held from its first chosen cell on, at most a read block: a record
// that goes on past that after a chosen cell is kept as it stands and
// reported, one that holds its chosen cells near its end is read, and so is
// the first without a header, whose cells need not wait for the record.
TEST(CsvLongRecords, AreHeldFromTheirFirstChosenCellOn) {
  const scratch_dir dir;
  const std::string long_text(300 << 10, 't');
  struct long_case {
    std::vector<std::string> options;
    std::string input;
    std::string out;
    std::string err;
    int exit_status;
  };
  const std::vector<long_case> cases{
      {{"--header", "--columns", "Betrag"},
       "Betrag;Text\n1,5;" + long_text + "\n2,5;x\n",
       "Betrag;Text\n1,5;" + long_text + "\n2.5;x\n",
       ":2: not read: record too long to hold to its end (more than 262,144 bytes from its first "
       "chosen cell on, held to learn its count of cells): '1,5'\n"
       "eurox: 1 of 2 fields refused: 1 \xC3\x97 record too long to hold to its end\n",
       1},
      {{"--header", "--columns", "Betrag", "--sign-column", "SH=S"},
       "Text;Betrag;SH\n" + long_text + ";1,5;S\n" + long_text + ";2,5;H\n",
       "Text;Betrag;SH\n" + long_text + ";-1.5;S\n" + long_text + ";2.5;H\n",
       "",
       0},
      {{"--columns", "1"},
       "1,5;" + long_text + "\n2,5;x\n",
       "1.5;" + long_text + "\n2.5;x\n",
       "",
       0},
  };
  for (const long_case& c : cases) {
    const std::string file = dir.write("long.csv", c.input);
    for (const char* jobs : {"1", "3"}) {
      SCOPED_TRACE(c.options.back() + std::string(", --jobs ") + jobs);
      std::vector<std::string> args{"read", "--csv", "--jobs", jobs};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.push_back(file);
      const run_result r = run_eurox(args);
      EXPECT_TRUE(r.out == c.out) << r.out.size() << " bytes, not " << c.out.size();
      EXPECT_EQ(r.err, c.err.empty() ? "" : file + c.err);
      EXPECT_EQ(r.exit_status, c.exit_status);
    }
  }
}

// The line that says a quote never closed is no refusal: --max-messages
// lets it through, after the refusals shown and before the count left out.
TEST(CsvUnclosedQuote, IsSaidWhateverTheMessagesShown) {
  const run_result r =
      run_eurox({"read", "--csv", "--columns", "1", "--max-messages", "1"}, "a\nb\n\"1,5\n");
  EXPECT_EQ(r.out, "a\nb\n\"1,5\n");
  EXPECT_EQ(r.err,
            "<stdin>:1: 0x8000A008: text is not a number: a\n"
            "<stdin>: quote opened on line 3 is not closed before the end of the input; from "
            "there the input is passed through unread\n"
            "eurox: <stdin>: 1 more refusal not shown (--max-messages 0 shows all)\n"
            "eurox: 2 of 2 fields refused: 1 \xC3\x97 \"a\" (text is not a number), 1 \xC3\x97 "
            "\"b\" (text is not a number)\n");
  EXPECT_EQ(r.exit_status, 1);
}

// The header search holds what it looks through, so it looks no further than
// 4 MiB into an input.
TEST(CsvLongCells, HeaderIsLookedForInTheFirstMebibytesOnly) {
  const std::string preamble = "Konto;" + std::string(5 << 20, 'x') + "\n";
  const run_result r =
      run_eurox({"read", "--csv", "--header", "--columns", "Betrag"}, preamble + "Betrag\n1,5\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "eurox: <stdin>: no record ends in the first 4 MiB, so none holds the columns asked "
            "for ('Betrag'); the header is looked for in the first 4 MiB only\n");
  EXPECT_EQ(r.exit_status, 2);
}

TEST(CsvWithoutCsv, ColumnsAreAUsageError) {
  const run_result r = run_eurox({"read", "--columns", "1"}, "1\n");
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("--csv"), std::string::npos) << r.err;
  EXPECT_EQ(r.exit_status, 2);
}

TEST(CsvSample, MatchesItsGoldenOutput) {
  const run_result r = run_eurox(
      {"read", "--csv", "--header", "--columns", "price", source_path("examples/prices.csv")});
  EXPECT_EQ(r.out, read_file(source_path("examples/prices.expected")));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
}

// The README's example: a bank export with a byte order mark and account
// lines above its header, in one command.
TEST(CsvSample, BankExportMatchesItsGoldenOutput) {
  const run_result r =
      run_eurox({"read", "--csv", "--header", "--columns", "Betrag,Saldo nach Buchung",
                 "--output-decimals", "2", source_path("examples/bank_export.csv")});
  EXPECT_EQ(r.out, read_file(source_path("examples/bank_export.expected")));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
}

// A statistics table: its metadata records under the header stay as they
// are and are reported, its placeholders are missing values.
TEST(CsvSample, StatisticsTableMatchesItsGoldenOutput) {
  const std::string table = source_path("examples/statistics.csv");
  const run_result r = run_eurox({"read", "--csv", "--header", "--columns", "2-", "--na", "-",
                                  "--na", ".", "--na", "x", table});
  EXPECT_EQ(r.out, read_file(source_path("examples/statistics.expected")));
  std::string metadata;
  for (const char* cell : {"2020=100", "Statistikamt"}) {
    for (int column = 0; column < 4; ++column) {
      metadata += table + (cell[0] == '2' ? ":2" : ":3") +
                  ": 0x8000A008: text is not a number: " + cell + "\n";
    }
  }
  EXPECT_EQ(r.err, metadata + "eurox: 8 of 40 fields refused: 8 \xC3\x97 text is not a number\n");
  EXPECT_EQ(r.exit_status, 1);
  // Without --na the summary names them.
  const run_result unnamed =
      run_eurox({"read", "--csv", "--header", "--columns", "2,3,4,5", table});
  EXPECT_NE(unnamed.err.find("; --na=. --na=- would read these placeholders as missing values\n"),
            std::string::npos)
      << unnamed.err;
}

}  // namespace
}  // namespace eurox_test
