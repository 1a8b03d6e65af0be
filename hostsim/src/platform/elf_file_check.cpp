#include "elf_file_check.hpp"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace hostsim {
namespace {

// This process' own kind of ELF file, as it was compiled.
constexpr bool kWide = sizeof(void*) == 8;
using native_header = std::conditional_t<kWide, Elf64_Ehdr, Elf32_Ehdr>;
using native_program_header = std::conditional_t<kWide, Elf64_Phdr, Elf32_Phdr>;
constexpr unsigned char kNativeClass = kWide ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kNativeData =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

#if defined(__x86_64__)
constexpr std::uint16_t kNativeMachine = EM_X86_64;
#elif defined(__i386__)
constexpr std::uint16_t kNativeMachine = EM_386;
#elif defined(__aarch64__)
constexpr std::uint16_t kNativeMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr std::uint16_t kNativeMachine = EM_ARM;
#elif defined(__riscv)
constexpr std::uint16_t kNativeMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr std::uint16_t kNativeMachine = EM_PPC64;
#elif defined(__powerpc__)
constexpr std::uint16_t kNativeMachine = EM_PPC;
#elif defined(__s390__)
constexpr std::uint16_t kNativeMachine = EM_S390;
#else
// A machine not named here is left to the loader to judge.
constexpr std::uint16_t kNativeMachine = EM_NONE;
#endif

// e_machine stands at the same place in both classes; enough of the file to
// reach it says whose the file is.
constexpr std::size_t kMachineOffset = offsetof(Elf64_Ehdr, e_machine);
static_assert(kMachineOffset == offsetof(Elf32_Ehdr, e_machine));

std::string machine_name(std::uint16_t machine) {
  switch (machine) {
    case EM_X86_64:
      return "x86-64";
    case EM_386:
      return "32-bit x86";
    case EM_AARCH64:
      return "ARM aarch64";
    case EM_ARM:
      return "32-bit ARM";
    case EM_RISCV:
      return "RISC-V";
    case EM_PPC64:
      return "64-bit PowerPC";
    case EM_PPC:
      return "32-bit PowerPC";
    case EM_S390:
      return "s390";
    case EM_MIPS:
      return "MIPS";
    case EM_SPARCV9:
      return "64-bit SPARC";
    case EM_IA_64:
      return "IA-64";
    default:
      return "ELF machine " + std::to_string(machine);
  }
}

// Closes the descriptor on every way out.
class file_descriptor {
 public:
  explicit file_descriptor(int fd) noexcept : fd_(fd) {}
  ~file_descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  file_descriptor(const file_descriptor&) = delete;
  file_descriptor& operator=(const file_descriptor&) = delete;
  int get() const noexcept { return fd_; }

 private:
  int fd_;
};

// Exactly `size` bytes from `offset`, which the caller knows to be in the file.
bool read_at(int fd, void* into, std::size_t size, std::uint64_t offset) {
  auto* bytes = static_cast<unsigned char*>(into);
  while (size > 0) {
    const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// Where a piece of `count` entries of `each` bytes from `offset` ends; a
// damaged header's sums stop at the largest number rather than wrap.
std::uint64_t end_of(std::uint64_t offset, std::uint64_t count, std::uint64_t each) {
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  if (each != 0 && count > kMost / each) {
    return kMost;
  }
  const std::uint64_t length = count * each;
  return offset > kMost - length ? kMost : offset + length;
}

std::uint16_t two_bytes(const unsigned char* at, unsigned char data) {
  return static_cast<std::uint16_t>(data == ELFDATA2LSB ? at[0] | at[1] << 8 : at[0] << 8 | at[1]);
}

std::string not_elf(const unsigned char* head, std::size_t got) {
  if (got >= 2 && head[0] == 'M' && head[1] == 'Z') {
    return "the module is not an ELF file but a Windows program or DLL";
  }
  constexpr std::string_view kArchive = "!<arch>\n";
  if (got >= kArchive.size() && std::memcmp(head, kArchive.data(), kArchive.size()) == 0) {
    return "the module is not an ELF file but an archive of objects (a static library)";
  }
  return "the module is not an ELF file";
}

std::string wrong_type(std::uint16_t type) {
  switch (type) {
    case ET_EXEC:
      return "the module is a program, not a shared library";
    case ET_REL:
      return "the module is an object file, not a shared library (it was never linked)";
    case ET_CORE:
      return "the module is a core dump, not a shared library";
    default:
      return "the module is not a shared library (ELF file type " + std::to_string(type) + ")";
  }
}

std::string cut_short(std::uint64_t size, std::uint64_t needed) {
  return "the module is cut short: " + std::to_string(size) + " of its " + std::to_string(needed) +
         " bytes are there";
}

std::string cut_in_header(std::uint64_t size, std::size_t header_size) {
  return "the module is cut short: " + std::to_string(size) + " bytes are there, its ELF header " +
         "alone takes " + std::to_string(header_size);
}

}  // namespace

std::optional<std::string> elf_file_fault(const std::string& path) {
  const file_descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size == 0) {
    return "the module is an empty file";
  }
  unsigned char head[sizeof(Elf64_Ehdr)] = {};
  const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof head));
  if (!read_at(file.get(), head, got, 0)) {
    return std::nullopt;
  }
  if (std::memcmp(head, ELFMAG, std::min<std::size_t>(got, SELFMAG)) != 0) {
    return not_elf(head, got);
  }
  const unsigned char file_class = got > EI_CLASS ? head[EI_CLASS] : kNativeClass;
  const std::size_t header_size = file_class == ELFCLASS32   ? sizeof(Elf32_Ehdr)
                                  : file_class == ELFCLASS64 ? sizeof(Elf64_Ehdr)
                                                             : sizeof(native_header);
  if (got < kMachineOffset + 2) {
    return cut_in_header(size, header_size);
  }
  const unsigned char data = head[EI_DATA];
  if ((file_class != ELFCLASS32 && file_class != ELFCLASS64) ||
      (data != ELFDATA2LSB && data != ELFDATA2MSB)) {
    return "the module's ELF header is damaged (neither 32- nor 64-bit, or of no byte order)";
  }
  // Whose the file is comes first: a file of another machine differs in the
  // rest for that reason alone.
  const std::uint16_t machine = two_bytes(head + kMachineOffset, data);
  if (kNativeMachine != EM_NONE && machine != kNativeMachine) {
    return "the module is built for " + machine_name(machine) + ", this program for " +
           machine_name(kNativeMachine);
  }
  if (file_class != kNativeClass) {
    return std::string("the module is a ") + (file_class == ELFCLASS64 ? "64" : "32") +
           "-bit ELF file, this program is " + (kWide ? "64" : "32") + "-bit";
  }
  if (data != kNativeData) {
    return std::string("the module is ") + (data == ELFDATA2MSB ? "big" : "little") +
           "-endian, this program " + (kNativeData == ELFDATA2MSB ? "big" : "little") + "-endian";
  }
  if (size < sizeof(native_header)) {
    return cut_in_header(size, sizeof(native_header));
  }
  native_header header;
  std::memcpy(&header, head, sizeof header);
  if (header.e_type != ET_DYN) {
    return wrong_type(header.e_type);
  }
  if (header.e_phnum > 0 && header.e_phentsize != sizeof(native_program_header)) {
    return "the module's ELF header is damaged: its program headers are " +
           std::to_string(header.e_phentsize) + " bytes each, not " +
           std::to_string(sizeof(native_program_header));
  }
  // The length the headers give the file: the ELF header, the program
  // headers, the section headers (which the loader never reads, but whose end
  // is the file's) and every loaded segment's bytes.
  const std::uint64_t program_headers_end =
      end_of(header.e_phoff, header.e_phnum, sizeof(native_program_header));
  // With more sections than e_shnum holds, the first section header holds
  // the count: that one at least is in the file.
  const std::uint64_t section_headers_end =
      header.e_shoff == 0
          ? 0
          : end_of(header.e_shoff, std::max<std::uint64_t>(header.e_shnum, 1), header.e_shentsize);
  std::uint64_t needed = std::max({std::uint64_t{header.e_ehsize}, std::uint64_t{sizeof header},
                                   program_headers_end, section_headers_end});
  if (program_headers_end > size) {
    return cut_short(size, needed);
  }
  for (std::uint16_t index = 0; index < header.e_phnum; ++index) {
    native_program_header segment;
    if (!read_at(file.get(), &segment, sizeof segment,
                 header.e_phoff + std::uint64_t{index} * sizeof segment)) {
      return std::nullopt;
    }
    if (segment.p_type == PT_LOAD) {
      needed = std::max(needed, end_of(segment.p_offset, segment.p_filesz, 1));
    }
  }
  if (needed > size) {
    return cut_short(size, needed);
  }
  return std::nullopt;
}

}  // namespace hostsim
