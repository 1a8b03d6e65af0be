// differential_reader: reads the same random fields through two builds of the
// module, each loaded into its own simulated host set up alike, and stops at
// the first field on which they differ in anything the host can see:
//
//   differential_reader BASELINE.so CANDIDATE.so [FIELDS] [SEED]
//
// Compared for every field: the status; the 8 value bytes; the host's record
// and the bytes around it (only result_info may change); every service call
// in order with its arguments, texts and results; every record handed to
// standard_numeric_read, all 80 bytes but the input address (it points into
// each build's own work area), and its text; the use marks; calls into empty
// slots; failure reports. The fields are European numbers, near misses and
// random bytes; the hosts change encoding, the "DEBUG" override, the owner
// record, refused and scripted numeric reads from batch to batch. Prints the
// fields compared, or the first difference, and exits with status 1 then.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"
#include "hostsim/instrumentation.hpp"
#include "hostsim/module_loader.hpp"
#include "hostsim/reader_call.hpp"
#include "whole_number.hpp"

namespace {

constexpr std::size_t kRecordSize = sizeof(hostsim::reader_call_record);
constexpr std::size_t kInputAt = offsetof(hostsim::reader_call_record, input);
constexpr std::size_t kSlack = 8;  // bytes on either side of the record, to catch stray writes
constexpr std::size_t kBatch = 1000;
constexpr hostsim::status kScriptedRefusal = 0x80001234u;

constexpr std::array kEncodings{hostsim::encoding_id::windows_1252,
                                hostsim::encoding_id::iso_8859_15, hostsim::encoding_id::utf_8,
                                hostsim::encoding_id::iso_8859_1};
// The euro sign in each of those encodings, and the bytes that may stand for it.
constexpr std::array<unsigned char, 4> kEncodingEuro{0x80, 0xA4, 'E', 'E'};
constexpr std::array<unsigned char, 4> kEuroBytes{0x80, 0xA4, 'E', 'e'};

// splitmix64, as the benchmark corpus uses.
class random_source {
 public:
  explicit random_source(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(next() % bound); }
  bool chance(std::uint32_t percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

// One build of the module in a host of its own.
struct side {
  hostsim::host host;
  hostsim::loaded_module module;
  hostsim::reader_routine read = nullptr;

  explicit side(const std::string& path)
      : host(hostsim::encoding_id::windows_1252), module(hostsim::loaded_module::open(path, host)) {
    requery();
    host.controls().set_recording(true);
  }

  // As the host asks for its readers again after a change of encoding or option.
  void requery() {
    const auto routines = module.reader_routines(1);
    read = routines.empty() ? nullptr : routines[0];
    // The lists the queries handed over are the host's: a long run keeps none.
    host.host_allocator().release_all();
  }
};

struct host_settings {
  std::int32_t encoding = hostsim::encoding_id::windows_1252;
  std::optional<std::string> option;
  bool no_owner = false;
  bool filter = false;
  std::optional<std::uint64_t> value_bits;
};

host_settings draw_settings(random_source& random) {
  host_settings s;
  s.encoding = kEncodings[random.below(kEncodings.size())];
  switch (random.below(4)) {
    case 1: {
      char value[16];
      std::snprintf(value, sizeof value, "EURO=%02X", unsigned(random.below(256)));
      s.option = value;
      break;
    }
    case 2: {
      static constexpr std::array<const char*, 4> kValues{"  euro = 4a x", "EURO=", "EURO=g1",
                                                          "abc EURO=2D"};
      s.option = kValues[random.below(kValues.size())];
      break;
    }
    default:
      break;
  }
  s.no_owner = random.chance(5);
  s.filter = random.chance(20);
  static constexpr std::array<std::uint64_t, 5> kBits{0x7FF0000000000000u, 0xFFF0000000000000u,
                                                      0xFFFFD10000000000u, 0x8000000000000000u,
                                                      0x3FF8000000000000u};
  if (random.chance(10)) {
    s.value_bits = kBits[random.below(kBits.size())];
  }
  return s;
}

void apply(side& one, const host_settings& s) {
  one.host.set_encoding(s.encoding);
  if (s.option) {
    one.host.set_option("DEBUG", *s.option);
  } else {
    one.host.clear_option("DEBUG");
  }
  one.host.controls().set_no_owner_record(false);
  one.requery();
  one.host.controls().set_no_owner_record(s.no_owner);
  one.host.controls().clear_numeric_read_script();
  if (s.filter) {
    // Refuses by the text alone, so both builds meet the same refusals.
    one.host.controls().set_numeric_read_filter([](std::string_view text) -> hostsim::status {
      std::uint32_t hash = 2166136261u;
      for (char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
      }
      return hash % 3 == 0 || text.find('-') != std::string_view::npos ? kScriptedRefusal : 0;
    });
  }
  one.host.controls().script_numeric_value(s.value_bits);
  one.host.controls().clear_call_log();
}

// A European number, a near miss or random bytes.
std::string draw_field(random_source& random, unsigned char euro) {
  static constexpr std::string_view kAlphabet = "0123456789.,-()$% ";
  std::string field;
  const std::uint32_t form = random.below(10);
  if (form < 4) {
    const std::uint32_t n = random.below(41);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t pick = random.below(40);
      if (pick < kAlphabet.size() * 2) {
        field += kAlphabet[pick % kAlphabet.size()];
      } else if (pick < 38) {
        field += static_cast<char>(kEuroBytes[random.below(kEuroBytes.size())]);
      } else {
        field += static_cast<char>(random.below(256));
      }
    }
    return field;
  }
  if (form == 9) {
    field.append(random.below(300), ' ');
  }
  field.append(random.below(3), ' ');
  if (random.chance(40)) {
    field += static_cast<char>(random.chance(80) ? euro : kEuroBytes[random.below(4)]);
    field.append(random.below(2), ' ');
  }
  const std::uint32_t sign = random.below(6);
  if (sign == 1) {
    field += '-';
  } else if (sign == 2) {
    field += '(';
  } else if (sign == 3) {
    field += "--";
  }
  const std::uint32_t digits = 1 + random.below(16);
  for (std::uint32_t i = 0; i < digits; ++i) {
    if (i > 0 && (digits - i) % 3 == 0 && random.chance(70)) {
      field += '.';
    }
    field += static_cast<char>('0' + random.below(10));
  }
  if (random.chance(60)) {
    field += ',';
    field.append(random.below(12), static_cast<char>('0' + random.below(10)));
  }
  if (sign == 2 && random.chance(90)) {
    field += ')';
  }
  static constexpr std::array<const char*, 8> kTails{"", "", "", "%", "-", " ", "$", "(1"};
  field += kTails[random.below(kTails.size())];
  if (form == 8 && !field.empty()) {
    field[random.below(static_cast<std::uint32_t>(field.size()))] =
        static_cast<char>(kAlphabet[random.below(kAlphabet.size())]);
  }
  return field;
}

// The record a host builds for the field, with its own bytes filled in.
struct call_shape {
  std::int32_t width;
  std::int32_t length;
  std::int32_t decimals;
  std::uint8_t flags;
  std::uint8_t fill;
  std::int32_t result_info;
  std::uint64_t value_before;
  std::size_t misalignment;
  std::uint32_t refusals;
};

call_shape draw_shape(random_source& random, std::int32_t size) {
  call_shape c{size, size, 0, 0, 0, 0, random.next(), random.below(8), 0};
  if (random.chance(30)) {
    c.width = static_cast<std::int32_t>(random.below(45)) - 4;
  }
  if (random.chance(15)) {
    c.length = random.chance(80) ? static_cast<std::int32_t>(random.below(size + 1))
                                 : -static_cast<std::int32_t>(random.below(5));
  }
  if (random.chance(30)) {
    c.decimals = static_cast<std::int32_t>(random.below(40)) - 4;
  }
  if (random.chance(30)) {
    c.flags = static_cast<std::uint8_t>(random.below(256));
  }
  c.fill = static_cast<std::uint8_t>(random.below(256));
  c.result_info = static_cast<std::int32_t>(random.next());
  if (random.chance(15)) {
    c.refusals = 1 + random.below(2);
  }
  return c;
}

// Everything the host saw of one call.
struct observed {
  hostsim::status status = 0;
  std::array<std::uint8_t, kRecordSize + 2 * kSlack> record{};
  std::uint64_t value = 0;
  std::vector<hostsim::service_call> calls;
  std::vector<hostsim::numeric_read_record> reads;
  std::array<std::uint8_t, hostsim::kServiceTableCount> marks{};
  std::uint64_t misuses = 0;
  std::size_t failures = 0;
};

observed call_once(side& one, const std::string& field, const call_shape& c) {
  one.host.controls().clear_call_log();
  one.host.controls().clear_use_marks();
  one.host.controls().clear_failures();
  if (c.refusals > 0) {
    one.host.controls().refuse_numeric_reads(c.refusals, kScriptedRefusal);
  }
  const std::uint64_t misuses_before = one.host.controls().misuse_count();

  observed seen;
  alignas(8) std::uint64_t value = c.value_before;
  hostsim::reader_call_record record{};
  record.width = c.width;
  record.decimals = c.decimals;
  record.input = field.data();
  record.length = c.length;
  std::memset(record.host_14, c.fill, sizeof record.host_14);
  record.result = &value;
  std::memset(record.host_20, c.fill ^ 0x55, sizeof record.host_20);
  record.result_info = c.result_info;
  std::memset(record.host_28, c.fill ^ 0xAA, sizeof record.host_28);
  record.flags = c.flags;
  std::memset(record.host_39, c.fill ^ 0xFF, sizeof record.host_39);

  alignas(16) std::array<std::uint8_t, kRecordSize + 2 * kSlack + 8> memory;
  memory.fill(0xEE);
  std::uint8_t* at = memory.data() + kSlack + c.misalignment;
  std::memcpy(at, &record, kRecordSize);
  seen.status = one.read(at);
  std::memcpy(seen.record.data(), at - kSlack, seen.record.size());
  seen.value = value;
  seen.calls = one.host.controls().call_log();
  seen.reads = one.host.controls().numeric_reads();
  seen.marks = one.host.controls().use_marks();
  seen.misuses = one.host.controls().misuse_count() - misuses_before;
  seen.failures = one.host.controls().failures().size();
  return seen;
}

std::string printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      out += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", unsigned{byte});
      out += escape;
    }
  }
  return out;
}

// The first way in which the two calls differ, or empty.
std::string difference(const observed& a, const observed& b) {
  if (a.status != b.status) {
    return "status";
  }
  if (a.value != b.value) {
    return "value";
  }
  if (a.record != b.record) {
    return "host record";
  }
  if (a.calls.size() != b.calls.size()) {
    return "number of service calls";
  }
  for (std::size_t i = 0; i < a.calls.size(); ++i) {
    const hostsim::service_call& x = a.calls[i];
    const hostsim::service_call& y = b.calls[i];
    if (x.table != y.table || x.slot != y.slot || x.name != y.name || x.text != y.text ||
        x.values != y.values || x.result != y.result) {
      return "service call " + std::to_string(i) + " (" + x.name + " / " + y.name + ")";
    }
  }
  if (a.reads.size() != b.reads.size()) {
    return "number of numeric reads";
  }
  for (std::size_t i = 0; i < a.reads.size(); ++i) {
    std::array<std::uint8_t, kRecordSize> x = a.reads[i].call;
    std::array<std::uint8_t, kRecordSize> y = b.reads[i].call;
    std::memset(x.data() + kInputAt, 0, sizeof(void*));
    std::memset(y.data() + kInputAt, 0, sizeof(void*));
    if (x != y || a.reads[i].text != b.reads[i].text || a.reads[i].result != b.reads[i].result) {
      return "numeric read " + std::to_string(i);
    }
  }
  if (a.marks != b.marks) {
    return "use marks";
  }
  if (a.misuses != b.misuses) {
    return "calls into empty slots";
  }
  if (a.failures != b.failures) {
    return "failure reports";
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: differential_reader BASELINE.so CANDIDATE.so [FIELDS] [SEED]\n", stderr);
    return 2;
  }
  const std::uint64_t count =
      morvanel_bench::whole_number_or(argc > 3 ? argv[3] : nullptr, 1'000'000);
  random_source random(morvanel_bench::whole_number_or(argc > 4 ? argv[4] : nullptr, 0xD1FF2026u));

  side baseline(argv[1]);
  side candidate(argv[2]);
  host_settings settings;
  std::uint64_t with_reads = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (i % kBatch == 0) {
      settings = draw_settings(random);
      apply(baseline, settings);
      apply(candidate, settings);
    }
    const std::size_t encoding_index = static_cast<std::size_t>(
        std::find(kEncodings.begin(), kEncodings.end(), settings.encoding) - kEncodings.begin());
    const std::string field = draw_field(random, kEncodingEuro[encoding_index]);
    const call_shape shape = draw_shape(random, static_cast<std::int32_t>(field.size()));
    const observed a = call_once(baseline, field, shape);
    const observed b = call_once(candidate, field, shape);
    const std::string what = difference(a, b);
    if (!what.empty()) {
      std::printf(
          "field %llu differs in %s: \"%s\" width %d length %d decimals %d flags 0x%02X "
          "encoding %d DEBUG %s owner %s filter %s refusals %u misalignment %zu; "
          "status 0x%08X / 0x%08X, value 0x%016llX / 0x%016llX\n",
          static_cast<unsigned long long>(i), what.c_str(), printable(field).c_str(), shape.width,
          shape.length, shape.decimals, unsigned{shape.flags}, settings.encoding,
          settings.option ? settings.option->c_str() : "unset",
          settings.no_owner ? "absent" : "present", settings.filter ? "on" : "off", shape.refusals,
          shape.misalignment, unsigned{a.status}, unsigned{b.status},
          static_cast<unsigned long long>(a.value), static_cast<unsigned long long>(b.value));
      return 1;
    }
    with_reads += a.reads.empty() ? 0 : 1;
  }
  std::printf("fields %llu identical, %llu of them with a numeric read\n",
              static_cast<unsigned long long>(count), static_cast<unsigned long long>(with_reads));
  return 0;
}
