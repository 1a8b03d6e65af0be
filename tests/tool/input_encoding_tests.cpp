// Exports in the code pages of their languages, made with iconv from UTF-8
// text (reference_conversion): a Czech one in WINDOWS-1250 and a Lithuanian
// one in WINDOWS-1257, read with their encoding named and without it, where
// the tool finds it and says so once per input. Header names are given in
// UTF-8 as typed; the output keeps the input's bytes but for the amounts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference_conversion.hpp"
#include "run_eurox.hpp"

namespace eurox_test {
namespace {

struct export_file {
  const char* encoding;
  std::string columns;  // --columns, in UTF-8
  std::string utf8;     // the export
  std::string read;     // its CSV output, in UTF-8
};

const export_file kCzech{"WINDOWS-1250", "Částka,Zůstatek",
                         "Účet;CZ65 0800 0000 1920 0014 5399\n"
                         "Datum;Popis transakce;Částka;Zůstatek\n"
                         "02.01.2024;Nájem za leden, byt č. 3;-15.800,00;43.243,32\n"
                         "05.01.2024;Příchozí platba – mzda;€42.000,00;85.243,32\n"
                         "15.01.2024;\"Karta „Pekárna U Černého koně“; Žďár\";-84,50;85.158,82\n",
                         "Účet;CZ65 0800 0000 1920 0014 5399\n"
                         "Datum;Popis transakce;Částka;Zůstatek\n"
                         "02.01.2024;Nájem za leden, byt č. 3;-15800;43243.32\n"
                         "05.01.2024;Příchozí platba – mzda;42000;85243.32\n"
                         "15.01.2024;\"Karta „Pekárna U Černého koně“; Žďár\";-84.5;85158.82\n"};

const export_file kLithuanian{"WINDOWS-1257", "Suma,Likutis",
                              "Data;Paaiškinimas;Suma;Likutis\n"
                              "2024-01-02;Mokėjimas už butą, sąskaita Nr. 3;-850,00;1.243,32\n"
                              "2024-01-05;Darbo užmokestis – įmonė „Šviesa“;€1.200,00;2.443,32\n"
                              "2024-01-15;Kortelė: kavinė „Žuvėdra“, Šiauliai;-4,80;2.438,52\n",
                              "Data;Paaiškinimas;Suma;Likutis\n"
                              "2024-01-02;Mokėjimas už butą, sąskaita Nr. 3;-850;1243.32\n"
                              "2024-01-05;Darbo užmokestis – įmonė „Šviesa“;1200;2443.32\n"
                              "2024-01-15;Kortelė: kavinė „Žuvėdra“, Šiauliai;-4.8;2438.52\n"};

std::string in_encoding(const std::string& encoding, const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(reference_conversion("UTF-8", encoding, utf8, out)) << encoding;
  return out;
}

std::string said_once(const std::string& file, const export_file& e, std::size_t bytes) {
  return "eurox: " + file + ": not UTF-8; read as " + e.encoding + " (found in its first " +
         std::to_string(bytes) + " bytes; --input-encoding names another)\n";
}

class CodePageExport : public testing::TestWithParam<const export_file*> {};

TEST_P(CodePageExport, IsReadWithItsEncodingNamedOrFound) {
  const export_file& e = *GetParam();
  const scratch_dir dir;
  const std::string bytes = in_encoding(e.encoding, e.utf8);
  const std::string file = dir.write("export.csv", bytes);
  const std::string expected = in_encoding(e.encoding, e.read);
  const std::vector<std::string> read{"read", "--csv", "--header", "--columns", e.columns, file};

  std::vector<std::string> named = read;
  named.insert(named.begin() + 1, {"--input-encoding", e.encoding});
  const run_result given = run_eurox(named);
  EXPECT_EQ(given.out, expected);
  EXPECT_EQ(given.err, "");
  EXPECT_EQ(given.exit_status, 0);

  for (const char* jobs : {"1", "3"}) {
    std::vector<std::string> found = read;
    found.insert(found.begin() + 1, {"--jobs", jobs});
    const run_result r = run_eurox(found);
    EXPECT_EQ(r.out, expected) << jobs;
    EXPECT_EQ(r.err, said_once(file, e, bytes.size())) << jobs;
    EXPECT_EQ(r.exit_status, 0) << jobs;
  }

  // In line mode, on standard input, a euro sign alone: WINDOWS-1252, the
  // first of the code pages that hold it at 0x80, reads it as well.
  const run_result lines = run_eurox({"read"}, in_encoding(e.encoding, "€12,50\n-3,5\n"));
  EXPECT_EQ(lines.out, "12.5\n-3.5\n");
  EXPECT_EQ(lines.err,
            "eurox: <stdin>: not UTF-8; read as WINDOWS-1252 (found in its first 12 bytes; "
            "--input-encoding names another)\n");
}

INSTANTIATE_TEST_SUITE_P(Exports, CodePageExport, testing::Values(&kCzech, &kLithuanian),
                         [](const auto& case_info) {
                           return case_info.param == &kCzech
                                      ? std::string("CzechInWindows1250")
                                      : std::string("LithuanianInWindows1257");
                         });

// Each input is read in its own encoding, whatever the one before was in,
// on one thread and on several: a UTF-8 file, the Czech one, UTF-8 again.
TEST(CodePageExports, EachInputIsReadInItsOwnEncoding) {
  const scratch_dir dir;
  const std::string utf8_file =
      dir.write("utf8.csv", "Datum;Popis transakce;Částka;Zůstatek\n1;ž;1,5;2\n");
  const std::string czech_bytes = in_encoding(kCzech.encoding, kCzech.utf8);
  const std::string czech = dir.write("czech.csv", czech_bytes);
  const std::string expected = "Datum;Popis transakce;Částka;Zůstatek\n1;ž;1.5;2\n" +
                               in_encoding(kCzech.encoding, kCzech.read) +
                               "Datum;Popis transakce;Částka;Zůstatek\n1;ž;1.5;2\n";
  for (const char* jobs : {"1", "4"}) {
    const run_result r = run_eurox({"read", "--jobs", jobs, "--csv", "--header", "--columns",
                                    kCzech.columns, utf8_file, czech, utf8_file});
    EXPECT_EQ(r.out, expected) << jobs;
    EXPECT_EQ(r.err, said_once(czech, kCzech, czech_bytes.size())) << jobs;
    EXPECT_EQ(r.exit_status, 0) << jobs;
  }
}

// A header that is not found in input that is not UTF-8 names the option
// that reads it.
TEST(CodePageExports, AHeaderNotFoundNamesTheInputEncoding) {
  const std::string czech = in_encoding(kCzech.encoding, kCzech.utf8);
  const run_result as_utf8 = run_eurox(
      {"read", "--input-encoding", "UTF-8", "--csv", "--header", "--columns", kCzech.columns},
      czech);
  EXPECT_EQ(as_utf8.exit_status, 2);
  EXPECT_NE(as_utf8.err.find("; cells were not UTF-8 (--input-encoding names their encoding)\n"),
            std::string::npos)
      << as_utf8.err;
  const run_result as_cyrillic = run_eurox(
      {"read", "--input-encoding", "ISO-8859-5", "--csv", "--header", "--columns", kCzech.columns},
      czech);
  EXPECT_EQ(as_cyrillic.exit_status, 2);
  EXPECT_NE(as_cyrillic.err.find(
                "; the cells were read as ISO-8859-5 (--input-encoding names another)\n"),
            std::string::npos)
      << as_cyrillic.err;
}

}  // namespace
}  // namespace eurox_test
