/*
 * Turns the text of the read command's options into a checked read_request. add_read_options
 * registers the options so that the parser writes into a read_arguments; after parsing,
 * make_read_request takes that same object, tests what a single option cannot show by itself, and
 * builds the request. The helpers above them each check one option's text and report a bad one by
 * throwing usage_error, while a module that cannot be found is a load_error. The parsed arguments
 * also keep pointers to the command and to some of its options, because later checks need to know
 * what was really given and in what order.
 */
#include "cli/read_options.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <concepts>
#include <cstring>
#include <limits>
#include <thread>
#include <tuple>
#include <utility>

#include "cli/column_list.hpp"
#include "common/ascii_text.hpp"
#include "common/platform_io.hpp"
#include "common/tool_error.hpp"
#include "common/visible_text.hpp"
#include "field/currency_table.hpp"
#include "field/module_path.hpp"
#include "hostsim/module_loader.hpp"
#include "input/encoding_converter.hpp"
#include "input/text_source.hpp"
#include "input/zstd_window.hpp"
#include "output/messages.hpp"
#include "pipeline/worker_factory.hpp"

namespace eurox {
namespace {

// Bounds what --jobs takes; more threads than hosts are not started.
constexpr unsigned kMostJobs = 1024;

// A whole number in decimal digits from `lowest` to `highest`, for a numeric
// option. CLI11's own conversion (strtoull with base 0) took "-1" for
// 2^64 - 1, "010" for 8, "0x10" for 16 and a number beyond 2^64 - 1 for
// 2^64 - 1. The text is handed on in its plain form ("010" as "10"); the
// help shows a range narrower than the type's as CLI::Range does.
template <std::integral T>
CLI::Validator decimal_number(T lowest = std::numeric_limits<T>::min(),
                              T highest = std::numeric_limits<T>::max()) {
  const std::string range = std::to_string(lowest) + " to " + std::to_string(highest);
  std::string description;
  // For the type's full range the description stays empty, so the help shows no limits for such an
  // option; one narrowed side is enough to show both.
  if (lowest != std::numeric_limits<T>::min() || highest != std::numeric_limits<T>::max()) {
    description = std::string(std::signed_integral<T> ? "INT" : "UINT") + " in [" +
                  std::to_string(lowest) + " - " + std::to_string(highest) + "]";
  }
  return CLI::Validator(
      [lowest, highest, range](std::string& text) -> std::string {
        if (text.empty()) {
          return "a whole decimal number is needed, not an empty text";
        }
        // from_chars reads base 10 whatever the locale and takes neither leading blanks nor a '+',
        // so " 5" and "+5" are refused. It may stop early without an error: for "12x" it yields 12
        // with `stop` at the 'x', which is why `stop` is compared with `end` below.
        const char* const end = text.data() + text.size();
        T value{};
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        // For an unsigned T, from_chars calls "-1" invalid, as it does "abc". Recognising '-'
        // followed by nothing but digits lets "-1" be reported as out of range instead of as no
        // number.
        const bool negative_digits = text.size() > 1 && text[0] == '-' &&
                                     text.find_first_not_of("0123456789", 1) == std::string::npos;
        const bool beyond_type = error == std::errc::result_out_of_range ||
                                 (std::unsigned_integral<T> && negative_digits);
        if (!beyond_type && (error != std::errc{} || stop != end)) {
          return "Value " + visible(text, field_bytes::utf8) + " is no whole decimal number";
        }
        // `beyond_type` has to be tested first: when from_chars fails, `value` is still the 0 it
        // was initialised with, which could lie within the limits and be accepted.
        if (beyond_type || value < lowest || value > highest) {
          return "Value " + visible(text, field_bytes::utf8) + " not in range " + range;
        }
        // The option converts this text again after the validator has run, so what is left here is
        // what gets stored. Printing the parsed value drops leading zeros that would otherwise
        // make that conversion read octal.
        text = std::to_string(value);
        return {};
      },
      description);
}

// Both encoding options take the host's names and aliases, in any case.
const hostsim::encoding& encoding_option(std::string_view option, const std::string& name) {
  const hostsim::encoding* known = hostsim::find_encoding(name);
  if (known == nullptr) {
    throw usage_error(std::string(option) + ": unknown encoding \"" + name +
                      "\" (known: " + hostsim::known_encoding_names() + ")");
  }
  return *known;
}

// The input's encoding as the readers get it, and the UTF-16 that is
// converted into it (UTF-8) as the input is read.
std::pair<const hostsim::encoding*, utf16_naming> input_encoding_option(const std::string& name) {
  // UTF-16 names are tried before the host's encodings, so they never meet the line-splitting test
  // below. The pair then names UTF-8 for the readers, and its second member tells which UTF-16 the
  // input is converted from; for other encodings that member is `none`.
  const utf16_naming utf16 = utf16_named(name);
  if (utf16 != utf16_naming::none) {
    return {hostsim::find_encoding(hostsim::encoding_id::utf_8), utf16};
  }
  const hostsim::encoding* known = hostsim::find_encoding(name);
  if (known == nullptr) {
    throw usage_error("--input-encoding: unknown encoding \"" + name +
                      "\" (known: " + hostsim::known_encoding_names() + ", UTF-16 (UTF16))");
  }
  // Only the input has to pass this test. The host's own encoding goes through encoding_option,
  // which accepts any name the host knows, because fields are converted into it after the input
  // has been split.
  if (!splits_lines_bytewise(known->name)) {
    const std::string spelt(known->name);
    throw usage_error("--input-encoding: " + spelt +
                      " is not read: lines and cells are split at the byte 0x0A, so the input"
                      " must be an encoding that keeps it one byte (convert it first, e.g."
                      " iconv -f " +
                      spelt + " -t UTF-8)");
  }
  return {known, utf16_naming::none};
}

// Splits at the first '=', so a value may hold more of them: DEBUG=EURO=A4 gives "DEBUG" and
// "EURO=A4". An empty value ("NAME=") is accepted, an empty name is not.
std::pair<std::string, std::string> host_option(const std::string& assignment) {
  const std::size_t equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0) {
    throw usage_error("--option wants NAME=VALUE, not " + assignment);
  }
  return {assignment.substr(0, equals), assignment.substr(equals + 1)};
}

// Why `text` cannot be the delimiter, or nothing. A byte that can be part of
// a number or its sign would cut numbers in two; the euro sign's bytes are
// no ASCII in any encoding.
std::string_view delimiter_fault(std::string_view text) {
  // Tested before the length, so that a euro sign typed as UTF-8, three bytes long, is called "not
  // ASCII" rather than "more than one byte". The cast is needed because char may be signed, and a
  // byte from 0x80 on would then compare as negative.
  if (std::any_of(text.begin(), text.end(),
                  [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; })) {
    return "not ASCII";
  }
  if (text.size() != 1) {
    return text.empty() ? "no byte" : "more than one byte";
  }
  const char byte = text[0];
  if ((byte >= '0' && byte <= '9') ||
      std::string_view(".-+()%").find(byte) != std::string_view::npos) {
    return "part of numbers";
  }
  if (byte == '"') {
    return "the quote encloses cells";
  }
  if (byte == '\r' || byte == '\n') {
    return "a line break ends records";
  }
  // An empty view means that the text can be used. The caller tests for just that, so a new reason
  // added above must not be an empty text.
  return {};
}

// No value stands for "auto", which leaves the choice to be made from the input. The spelled-out
// forms must be handled before delimiter_fault, which would refuse "auto", "tab" and the two
// characters backslash and t as more than one byte. A real tab byte passes that check and is
// returned at the end like any other delimiter.
std::optional<char> csv_delimiter(const std::string& text) {
  if (text == "auto") {
    return std::nullopt;
  }
  if (text == "\\t" || text == "tab") {
    return '\t';
  }
  if (const std::string_view fault = delimiter_fault(text); !fault.empty()) {
    throw usage_error(
        "--delimiter wants one ASCII byte other than a digit, '.', '-', '+', '(', ')', '%', a "
        "quote and a line break (such as ';', ',', '|', or \\t or tab for a tab), or auto, not "
        "\"" +
        visible(text, field_bytes::utf8) + "\": " + std::string(fault));
  }
  return text[0];
}

// An empty result is a meaning of its own: make_read_request takes it as the wish to have the
// columns of amounts found. Numbers work with or without a header, while a name can be looked up
// only in a header record.
std::vector<column_choice> checked_columns(const std::vector<std::string>& values, bool header) {
  if (values.empty()) {
    return {};
  }
  std::vector<column_choice> choices = parse_column_choices(values);
  if (!header && any_by_name(choices)) {
    throw usage_error("--columns: names need --header; without it, give column numbers from 1");
  }
  return choices;
}

// "Soll/Haben=S", "Af Bij=Af", "5=D,Debit".
sign_settings checked_sign_column(const std::string& text, bool header, bool raw,
                                  std::span<const column_choice> columns) {
  // Splits at the first '=', so the column's name cannot hold one but a value can. "5=D,Debit"
  // gives the name "5" and the rest "D,Debit".
  const std::size_t equals = text.find('=');
  const std::string name = equals == std::string::npos ? text : text.substr(0, equals);
  if (equals == std::string::npos || name.empty()) {
    throw usage_error("--sign-column wants COLUMN=VALUES, such as 'Soll/Haben=S', not \"" + text +
                      "\"");
  }
  if (raw) {
    throw usage_error(
        "--sign-column cannot be combined with --raw, which shows the module's "
        "own answer");
  }
  sign_settings sign;
  // The name goes through the same parser as --columns, so a number and a header name are told
  // apart in the same way for both options. One column must come out: "4-6" is refused as a range
  // and "4,5" as two. The last test also refuses a single name that holds a comma, even one quoted
  // as a CSV cell.
  std::vector<column_choice> named = parse_column_choices(std::vector<std::string>{name});
  if (named.size() != 1 || named.front().is_range() || name.find(',') != std::string::npos) {
    throw usage_error("--sign-column: one column, by its number or header name, not \"" + name +
                      "\"");
  }
  sign.column = std::move(named.front());
  if (sign.column.by_name() && !header) {
    throw usage_error(
        "--sign-column: a name needs --header; without it, give the column's "
        "number from 1");
  }
  // Takes one value per round, with the blanks around it removed. "D, Debit" gives "D" and then
  // "Debit". Without a further comma, `comma` is npos and substr returns the whole rest, which is
  // the last value. A trailing comma, as in "D,", leaves an empty last piece and is refused like
  // any other empty value. `rest` only views `text`, so the values are copied into the settings.
  std::string_view rest = std::string_view(text).substr(equals + 1);
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view value = trim_blanks(rest.substr(0, comma));
    if (value.empty()) {
      throw usage_error("--sign-column: an empty value in \"" + text +
                        "\"; give the texts that mark a negative amount, separated by ','");
    }
    sign.values.emplace_back(value);
    if (comma == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(comma + 1);
  }
  // Only numbers can be compared here, since the position of a named column is not known until the
  // header has been read. Column numbers count from 1 and the set from 0: with --columns 4-6, a
  // sign column 5 is looked up as 4 and refused.
  if (!sign.column.by_name() && numbered_columns(columns).contains(sign.column.number - 1)) {
    throw usage_error("--sign-column " + std::to_string(sign.column.number) +
                      ": column read by --columns too; the sign column must be another");
  }
  return sign;
}

// `--columns A B FILE` reads B as a file. When B names no file and could
// only be meant as a column (a name, with --header, that has no '/' or '.'
// of a file name), the user is told how to give both; any other missing
// file is reported when it is read, and the other files are read.
void check_no_column_taken_for_a_file(const read_arguments& arguments) {
  if (!arguments.header || arguments.command == nullptr) {
    return;
  }
  // Walks the options in the order they were typed. `file` and `columns_seen` advance with each
  // occurrence to find its text in the stored lists, which works because one occurrence of
  // --columns stores exactly one value. Letting that option take several values at once would put
  // the indices out of step.
  std::size_t file = 0;
  const std::string* last_columns = nullptr;
  std::size_t columns_seen = 0;
  bool after_columns = false;
  for (const CLI::Option* parsed : arguments.command->parse_order()) {
    if (parsed == arguments.columns_option) {
      last_columns = &arguments.columns[columns_seen++];
      after_columns = true;
      continue;
    }
    // Another option in between ends the suspicion: in `--columns A --quiet B`, B is taken as a
    // file without question.
    if (parsed != arguments.files_option) {
      after_columns = false;
      continue;
    }
    // `file` moves on for every file argument, suspect or not, so that the index stays in step
    // with the list.
    const std::string& name = arguments.files[file++];
    // "-" is standard input, never a column.
    if (after_columns && name != "-" && name.find_first_of("/.") == std::string::npos &&
        !file_exists(name)) {
      const std::string shown = visible_name(name);
      throw usage_error("'" + shown + "' follows --columns " + *last_columns +
                        " and is no file; give more columns as '" + *last_columns + "," + shown +
                        "' or with another --columns");
    }
    // Just the first file argument after --columns is examined. With `--columns Betrag Saldo
    // in.csv --header`, "Saldo" has neither '/' nor '.', and if no such file exists the user is
    // told to write 'Betrag,Saldo'. If it does exist, it is read as a file and in.csv is not
    // questioned.
    after_columns = false;
  }
}

// "SEK", "sek, nok": the codes in upper case, each one the table knows.
std::vector<std::string> checked_currencies(const std::vector<std::string>& values) {
  // The lookup below is a binary search, so the table must stay sorted by byte value; a code out
  // of order could be missed.
  const std::span<const std::string_view> known = currency_codes();
  std::vector<std::string> codes;
  for (const std::string& value : values) {
    std::string_view rest = value;
    while (true) {
      const std::size_t comma = rest.find(',');
      std::string code(trim_blanks(rest.substr(0, comma)));
      // Changes ASCII letters only, whose lower case lies 32 above the upper case, so the result
      // does not depend on the locale. Other bytes stay as they are and fail the lookup. The error
      // message shows the text as the user typed it, not this copy.
      std::transform(code.begin(), code.end(), code.begin(),
                     [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
      if (!std::binary_search(known.begin(), known.end(), code)) {
        throw usage_error("--currency: \"" + std::string(trim_blanks(rest.substr(0, comma))) +
                          "\" is no ISO 4217 currency code (such as SEK, NOK, DKK, PLN, CZK, HUF, "
                          "RON, BGN, CHF, GBP, USD; several separated by ',')");
      }
      // Order is kept and repeats are not removed: "SEK,sek" yields "SEK" twice.
      codes.push_back(std::move(code));
      if (comma == std::string_view::npos) {
        break;
      }
      rest.remove_prefix(comma + 1);
    }
  }
  return codes;
}

// --currency and --notation dot say how the checked reading reads a field.
void check_checked_reading(const read_arguments& arguments, std::string_view option) {
  // These are the three flags that make make_read_request choose a reading other than the checked
  // one, so the two places must change together. --lenient and --raw may be given together; the
  // message then names --lenient.
  const char* other = arguments.strict    ? "--strict, which reads plain European numbers only"
                      : arguments.lenient ? "--lenient, which reads every field as the module does"
                      : arguments.raw     ? "--raw, which shows the module's own answer"
                                          : nullptr;
  if (other != nullptr) {
    throw usage_error(std::string(option) +
                      " is the checked reading's; it cannot be combined with " + other);
  }
}

// Line mode writes one line per field.
void check_one_line(std::string_view option, const std::string& text) {
  if (text.find_first_of("\r\n") != std::string::npos) {
    throw usage_error(std::string(option) +
                      ": a line break would split the output's one line per field (in CSV "
                      "mode the text is quoted)");
  }
}

// A thread per core, each with a host of its own, but for the cores left to
// the thread that feeds them and the one that writes, which would otherwise
// wait for a core while the readers run: one from three cores on, two from
// eight on, where the readers together need the two of them to be busy most
// of the time. Measured on 15 cores, writing to a file: CSV 6-12 % faster with
// 13 readers than with 14, and 11 % faster with 14 than with 15; line mode
// the same with 13, 14 and 15.
unsigned default_jobs() {
  // hardware_concurrency may return 0 when the number is unknown; nothing is subtracted then, and
  // the clamp raises the result to 1. The subtraction cannot wrap, as a core is left free only
  // from three on. Before the upper limit applies, 2 cores give 2 readers, 4 give 3 and 16 give
  // 14.
  const unsigned cores = std::thread::hardware_concurrency();
  const unsigned left = cores >= 8 ? 2 : cores >= 3 ? 1 : 0;
  return std::clamp(cores - left, 1u, worker_factory::kMostOwnHosts);
}

// Asking for too many threads is not an error: the number is lowered, the user is told, and the
// run goes on. Zero does not arrive here from the command line, since the option's validator
// starts at 1.
unsigned checked_jobs(std::optional<unsigned> asked) {
  if (!asked) {
    return default_jobs();
  }
  if (*asked > worker_factory::kMostOwnHosts) {
    print_error("--jobs " + std::to_string(*asked) + ": reading on " +
                std::to_string(worker_factory::kMostOwnHosts) +
                " threads, the most that each have a host of their own");
    return worker_factory::kMostOwnHosts;
  }
  return *asked;
}

}  // namespace

// The options hold references to the members of `arguments`, which therefore must stay in place
// until parsing is done. capture_default_str copies the value a member has at this moment into the
// help, so defaults have to be set before the call. An option named in excludes or needs must
// already have been added, which fixes part of the order below.
void add_read_options(CLI::App& read, read_arguments& arguments) {
  read.add_option("--width", arguments.width,
                  "Field width handed to the reader (default: the length of each field in the "
                  "host's encoding)")
      ->type_name("W")
      ->transform(decimal_number<decltype(arguments.width)::value_type>());
  read.add_option("--decimals", arguments.decimals, "Decimals handed to the reader")
      ->type_name("D")
      ->transform(decimal_number<decltype(arguments.decimals)>())
      ->capture_default_str();
  read.add_flag("--check-limits", arguments.check_limits,
                "Ask the reader to check width and decimals against its limits");
  read.add_option("--encoding", arguments.host_encoding, "The host's current encoding")
      ->type_name("NAME")
      ->capture_default_str();
  // The pointer is kept because the stored text alone cannot tell a typed UTF-8 from the default;
  // make_read_request asks it for its count.
  arguments.input_encoding_option =
      read.add_option("--input-encoding", arguments.input_encoding,
                      "Encoding of the input (default UTF-8, or, when its first 4 KiB are not, "
                      "the European code page found in them, said on standard error); fields are "
                      "converted into the host's encoding. "
                      "UTF-16LE, UTF-16BE and UTF-16 (byte order by its byte order mark, else "
                      "big-endian) are converted into UTF-8 as they are read, as is input that "
                      "starts with a UTF-16 byte order mark; the CSV output of UTF-16 input is "
                      "UTF-16 again, the line output UTF-8")
          ->type_name("NAME")
          ->capture_default_str();
  // An option that fills a vector would otherwise also take the arguments after it, and a file
  // name following --option would be swallowed as another assignment. The other repeatable options
  // below switch this off for the same reason.
  read.add_option("--option", arguments.options, "Host option, e.g. DEBUG=EURO=A4 (repeatable)")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  read.add_option("--module", arguments.module,
                  "The module to load (default: $EUROX_MODULE, else "
                  "../lib/morvanel/morvanel.so beside the tool)")
      ->type_name("PATH");
  CLI::Option* raw_flag = read.add_flag(
      "--raw", arguments.raw,
      "Write STATUS VALUEBITS RESULTINFO per field: the module's answer to the field as it "
      "stands (read as --lenient reads)");
  read.add_flag("--quiet", arguments.quiet, "No progress display");
  CLI::Option* strict_flag =
      read.add_flag("--strict", arguments.strict,
                    "Read plain European numbers only (a leading '+' and groups of three marked "
                    "by '.', a blank or a no-break space included); refuse every other field "
                    "before the module reads it")
          ->excludes(raw_flag);
  // Excludes --strict but not --raw: raw output reads leniently in any case, so giving both is no
  // contradiction.
  read.add_flag("--lenient", arguments.lenient,
                "Read every field as the module reads it, as a host does: no field refused or "
                "rewritten before it (default: checked, which refuses a field the module would "
                "read as another number, such as 370.00 or 31.12.2024, and reads 1.234,56-, "
                "12,50 EUR and no-break spaces between digit groups as meant)")
      ->excludes(strict_flag);
  // Each occurrence takes one text and all occurrences are kept. A text may itself be a list,
  // which is not split until checked_currencies runs.
  read.add_option("--currency", arguments.currencies,
                  "Read the amounts of currency CODE (ISO 4217): its code and its symbols as "
                  "Europe's locales write them (kr, zł, Kč, Ft, lei, лв., ...) are taken off a "
                  "field, before or after the number, as the euro's are by default; a field of "
                  "another currency, the euro's included, is refused (repeatable, or a "
                  "comma-separated list)")
      ->type_name("CODE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->allow_extra_args(false);
  // The membership check lets make_read_request compare with "dot" and "auto" alone and treat what
  // remains as European.
  read.add_option(
          "--notation", arguments.notation,
          "The decimal mark of the numbers: european (1.234,56), dot, for the dot-decimal "
          "forms of Europe's locales (1’234.56, 1'234.56, 1,234.56, 1 234.56), or auto: in "
          "CSV mode each column's own, judged from its first records (a '.' or ',' before "
          "three digits is read in it, refused where the column holds both), else european; "
          "a field that can only be of the other is refused")
      ->type_name("NOTATION")
      ->capture_default_str()
      ->check(CLI::IsMember({"auto", "european", "dot"}));
  read.add_flag("--cut-long-fields", arguments.cut_long_fields,
                "Hand fields longer than the reader's widest to it anyway; it reads their first "
                "bytes, as the host does");
  read.add_option("--output-decimals", arguments.output_decimals,
                  "Write values with exactly N digits after the point")
      ->type_name("N")
      ->transform(decimal_number<decltype(arguments.output_decimals)>(0, kMostOutputDecimals));
  CLI::Option* missing_option =
      read.add_option("--missing", arguments.missing,
                      "Text written for a missing value: an empty field or a --na placeholder "
                      "(default: \".\", in CSV mode empty); in line mode for a refused field too")
          ->type_name("TEXT");
  CLI::Option* refused_option =
      read.add_option("--refused", arguments.refused,
                      "Text written for a refused field (default: --missing's in line mode; in "
                      "CSV mode the cell as it stood)")
          ->type_name("TEXT")
          ->excludes(raw_flag);
  // JSON has its own form for missing and refused values, so the options that set a replacement
  // text for them are excluded instead of being silently ignored.
  read.add_flag("--json", arguments.json,
                "Write one JSON object per field read, in input order: file, line, column (CSV), "
                "raw text, value (null when missing or refused) and, for a refusal, its status "
                "and reason")
      ->excludes(raw_flag)
      ->excludes(missing_option)
      ->excludes(refused_option);
  read.add_option("--na", arguments.placeholders,
                  "A text that stands for no value, such as - or n/a: a field that holds it "
                  "(blanks around it aside) is a missing value, not refused (repeatable)")
      ->type_name("TEXT")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->allow_extra_args(false)
      ->excludes(raw_flag);
  read.add_option("--max-messages", arguments.max_messages,
                  "Refusals shown per input, the first ones; the number left out follows "
                  "(0: all)")
      ->type_name("N")
      ->transform(decimal_number<decltype(arguments.max_messages)>())
      ->capture_default_str();
  read.add_flag("--binary", arguments.binary, "Read an input that looks like a binary file");
  // Taken as plain text here; its form is checked by parse_zstd_window in make_read_request.
  read.add_option("--max-zstd-window", arguments.max_zstd_window,
                  "The largest window a zstd frame may need, which the decoder holds in memory: "
                  "a power of two from 1K to 2G, such as 512M (default: " +
                      zstd_window_option_text(kDefaultZstdWindowLog) +
                      ", what zstd itself decompresses); a frame that needs more stops its "
                      "input, with the size it needs")
      ->type_name("SIZE");
  read.add_option("--jobs", arguments.jobs,
                  "Threads that read fields, each with a host of its own; the output keeps the "
                  "input's order (default: the machine's cores, from three on but one, from eight "
                  "on but two, at most " +
                      std::to_string(worker_factory::kMostOwnHosts) + ")")
      ->type_name("N")
      ->transform(decimal_number<decltype(arguments.jobs)::value_type>(1, kMostJobs));
  CLI::Option* csv_flag = read.add_flag("--csv", arguments.csv, "Read the input as CSV");
  read.add_option("--delimiter", arguments.delimiter,
                  "CSV field delimiter: one ASCII byte other than a digit, '.', '-', '+', '(', "
                  "')', '%', a quote and a line break (\\t or tab for a tab), or auto: the one "
                  "of ';', ',', tab and '|' that splits most of each input's first records into "
                  "the same number of cells, ';' on a tie")
      ->type_name("C")
      ->capture_default_str()
      ->needs(csv_flag);
  // One value per occurrence is a rule that check_no_column_taken_for_a_file counts on. It also
  // means that a second word after --columns lands in the file list, the mistake that function
  // looks for.
  arguments.columns_option =
      read.add_option("--columns", arguments.columns,
                      "CSV columns to read: a comma-separated list of 1-based numbers, ranges "
                      "(4-19, or 4- to the last column) and, with --header, header names (a "
                      "header cell named as a range is that column; a name with a comma quoted "
                      "as a CSV cell: '\"Saldo, EUR\",3'); may be repeated. Without it every "
                      "column of amounts is read, the header found in the first records, and "
                      "what was read said on standard error")
          ->type_name("LIST")
          ->expected(1)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
          ->allow_extra_args(false)
          ->needs(csv_flag);
  CLI::Option* header_flag =
      read.add_flag("--header", arguments.header,
                    "The first record that holds every named column is the header; it and the "
                    "records before it pass through")
          ->needs(csv_flag);
  read.add_option("--sign-column", arguments.sign_column,
                  "A column that marks negative amounts, e.g. 'Soll/Haben=S': in a record whose "
                  "cell there is one of VALUES (comma-separated; blanks around and case "
                  "ignored), the values read are negated; an amount with a sign of its own "
                  "there is refused. A header name with --header, else a number")
      ->type_name("COLUMN=VALUES")
      ->needs(csv_flag);
  read.add_option("--header-search", arguments.header_search,
                  "Records looked through for the header")
      ->type_name("N")
      ->transform(decimal_number<decltype(arguments.header_search)>(1, 1'000'000))
      ->capture_default_str()
      ->needs(header_flag);
  arguments.files_option =
      read.add_option("FILE", arguments.files, "Input files; standard input when none or -")
          ->type_name("");
  // Kept for the order in which the options were typed, so the command must still exist when
  // make_read_request runs.
  arguments.command = &read;
}

// Both failures are load errors: no location could be worked out, in which case find_module gives
// the reason, or the location holds no file. The file is looked for here so that a wrong path is
// reported before any input is read.
std::string existing_module(const std::optional<std::string>& chosen) {
  module_location found = find_module(chosen);
  if (found.path.empty()) {
    throw hostsim::load_error(found.why_not);
  }
  std::string path = std::move(found.path);
  if (!file_exists(path)) {
    // The reason is copied at once, since later calls, such as those that build the message, may
    // change errno.
    const std::string why = std::strerror(errno);
    throw hostsim::load_error("cannot find the module " + visible_name(path) + ": " + why +
                              " (give it with --module PATH or in EUROX_MODULE)");
  }
  return path;
}

// Checks run from top to bottom and the first failure throws, so their order decides which of
// several mistakes the user hears about. Nothing is returned unless all of them pass.
read_request make_read_request(const read_arguments& arguments) {
  read_request request;
  request.files = arguments.files;
  if (arguments.width) {
    // A negative width gets past the option's validator because its type allows it. It is passed
    // on only when the reader has been asked to check its limits and so can refuse it.
    if (*arguments.width < 0 && !arguments.check_limits) {
      throw usage_error("--width below 0 needs --check-limits, which refuses it");
    }
    request.field.width = arguments.width;
  }
  request.field.decimals = arguments.decimals;
  request.field.check_limits = arguments.check_limits;
  // --raw shows what the module itself answers.
  request.field.reading = arguments.strict                     ? reading_mode::strict
                          : arguments.lenient || arguments.raw ? reading_mode::lenient
                                                               : reading_mode::checked;
  request.field.cut_long_fields = arguments.cut_long_fields;
  if (!arguments.currencies.empty()) {
    check_checked_reading(arguments, "--currency");
    request.field.currencies = checked_currencies(arguments.currencies);
  }
  if (arguments.notation == "dot") {
    check_checked_reading(arguments, "--notation dot");
    request.field.written_in = notation::dot;
  }
  for (const std::string& text : arguments.placeholders) {
    if (trim_blanks(text).empty()) {
      throw usage_error(
          "--na wants a text other than blanks: an empty field is a missing value "
          "already");
    }
    request.field.placeholders.push_back(text);
  }
  request.print.raw = arguments.raw;
  request.print.diagnostics = arguments.json ? diagnostic_form::json : diagnostic_form::text;
  // --json wins over --csv: given both, the input is still read as CSV with the settings made
  // below, but the output is JSON lines.
  request.form = arguments.json  ? output_form::json_lines
                 : arguments.csv ? output_form::csv_rewrite
                                 : output_form::lines;
  request.print.output_decimals = arguments.output_decimals;
  request.print.missing_text = arguments.missing.value_or(arguments.csv ? "" : ".");
  // Stays unset when not given, so that the default can be told from an empty text the user asked
  // for.
  request.print.refused_text = arguments.refused;
  request.print.max_messages = arguments.max_messages;
  // An unset --refused needs no check here, as line mode then falls back to the missing text,
  // which has just been checked.
  if (!arguments.csv) {
    check_one_line("--missing", request.print.missing_text);
    if (arguments.refused) {
      check_one_line("--refused", *arguments.refused);
    }
  }

  // The request keeps a pointer to the entry found by name and does not own it; the host's
  // settings take the id of the same entry, so the two agree.
  request.host_encoding = &encoding_option("--encoding", arguments.host_encoding);
  request.host.encoding = request.host_encoding->id;
  std::tie(request.input_encoding, request.input_utf16) =
      input_encoding_option(arguments.input_encoding);
  request.input_encoding_named =
      arguments.input_encoding_option != nullptr && arguments.input_encoding_option->count() > 0;
  for (const std::string& assignment : arguments.options) {
    request.host.options.push_back(host_option(assignment));
  }
  // Comes before the CSV settings, so a module that cannot be found is reported ahead of a bad
  // delimiter or column list.
  request.module_path = existing_module(arguments.module);
  if (arguments.csv) {
    check_no_column_taken_for_a_file(arguments);
    // The sign settings start out empty because checking them needs the parsed columns, which
    // exist only once this object is built.
    request.csv =
        csv_settings{csv_delimiter(arguments.delimiter), arguments.header, arguments.header_search,
                     checked_columns(arguments.columns, arguments.header), std::nullopt};
    // Without --columns the header and the columns of amounts are found.
    request.csv->find_columns = request.csv->columns.empty();
    if (request.csv->find_columns && arguments.sign_column) {
      throw usage_error("--sign-column needs --columns, the amounts it signs");
    }
    // The checked reading judges each column's notation unless one is named.
    request.csv->judge_notation =
        arguments.notation == "auto" && request.field.reading == reading_mode::checked;
    request.field.notation_per_column = request.csv->judge_notation;
    if (arguments.sign_column) {
      request.csv->sign = checked_sign_column(*arguments.sign_column, arguments.header,
                                              arguments.raw, request.csv->columns);
    }
  }
  request.quiet = arguments.quiet;
  request.binary = arguments.binary;
  if (arguments.max_zstd_window) {
    // The request holds the base-2 logarithm of the size: 512M is 2^29 bytes and gives 29, and the
    // ends of the range, 1K and 2G, give 10 and 31. Without the option the request keeps its own
    // default.
    const std::optional<int> log = parse_zstd_window(*arguments.max_zstd_window);
    if (!log) {
      throw usage_error(
          "--max-zstd-window wants a power of two from 1K to 2G, such as 512M, "
          "not \"" +
          *arguments.max_zstd_window + "\"");
    }
    request.decompression.zstd_window_log = *log;
  }
  // Done last, so the notice about a lowered thread count appears only when all other checks have
  // passed.
  request.jobs = checked_jobs(arguments.jobs);
  return request;
}

}  // namespace eurox
