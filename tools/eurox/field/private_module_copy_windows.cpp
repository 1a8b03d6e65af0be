// The private copies on Windows. A run keeps them in a folder of its own in
// the user's temporary folder (GetTempPathW),
//
//   eurox-modules-<process id>-<process start>-<n>\copy-<k>.dll
//
// made with a security descriptor that lets only the user in, so that no
// other account can put a library of its own there before it is loaded. A
// loaded library cannot be deleted until it is freed, so the copies and the
// folder are removed when the tool ends. A run that could not (killed, or
// ended by the system) leaves its folder to the next run of the same user,
// which removes every such folder that the user owns, that is older than its
// own start and whose process is gone.
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <cwchar>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/wide_text_windows.hpp"
#include "field/private_module_copy.hpp"

namespace eurox {
namespace {

constexpr std::wstring_view kFolderPrefix = L"eurox-modules-";

std::string system_error_text(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 ? std::wstring(text, length) : std::wstring();
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L'.' || message.back() == L' ')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(code) : to_utf8(message);
}

std::uint64_t as_number(const FILETIME& time) noexcept {
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// When a process started, or nullopt when it cannot be asked.
std::optional<std::uint64_t> start_of(HANDLE process) noexcept {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  if (GetProcessTimes(process, &created, &exited, &kernel, &user) == 0) {
    return std::nullopt;
  }
  return as_number(created);
}

struct local_free {
  void operator()(void* memory) const noexcept { LocalFree(memory); }
};

// The account the tool runs as: its SID, and that SID as text.
struct user_account {
  std::vector<unsigned char> sid;
  std::wstring sid_text;
};

std::optional<user_account> current_user(std::string& why_not) {
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) {
    why_not = "cannot learn the user's account: " + system_error_text(GetLastError());
    return std::nullopt;
  }
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> information(size);
  const bool got =
      size > 0 && GetTokenInformation(token, TokenUser, information.data(), size, &size) != 0;
  const DWORD error = GetLastError();
  CloseHandle(token);
  if (!got) {
    why_not = "cannot learn the user's account: " + system_error_text(error);
    return std::nullopt;
  }
  const PSID sid = reinterpret_cast<const TOKEN_USER*>(information.data())->User.Sid;
  wchar_t* text = nullptr;
  if (ConvertSidToStringSidW(sid, &text) == 0) {
    why_not = "cannot learn the user's account: " + system_error_text(GetLastError());
    return std::nullopt;
  }
  const std::unique_ptr<wchar_t, local_free> text_owner(text);
  const unsigned char* sid_bytes = static_cast<const unsigned char*>(sid);
  return user_account{std::vector<unsigned char>(sid_bytes, sid_bytes + GetLengthSid(sid)),
                      std::wstring(text)};
}

bool owned_by(const std::wstring& path, const user_account& user) noexcept {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  // The call takes its SIDs as mutable, and changes neither.
  const bool same =
      owner != nullptr && EqualSid(owner, const_cast<unsigned char*>(user.sid.data())) != 0;
  LocalFree(descriptor);
  return same;
}

// Removes the files in `folder`, then the folder; what is still in use stays.
void remove_folder(const std::wstring& folder) noexcept {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW((folder + L"\\" + found.cFileName).c_str());
      }
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

// Whether the folder named `name` belongs to a run that is over: its name
// gives the run's process id and start, and the process with that id started
// at another time or has ended (a process of another account that cannot be
// asked counts as running).
bool run_is_over(const wchar_t* name) noexcept {
  unsigned long process_id = 0;
  unsigned long long started = 0;
  unsigned attempt = 0;
  wchar_t rest = 0;
  if (std::swscanf(name + kFolderPrefix.size(), L"%lu-%llx-%u%lc", &process_id, &started, &attempt,
                   &rest) != 3) {
    return false;
  }
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                     static_cast<DWORD>(process_id));
  if (process == nullptr) {
    return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  }
  const std::optional<std::uint64_t> start = start_of(process);
  // A process that has ended stays to be asked while anyone holds it open.
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended || (start && *start != started);
}

void remove_stale_folders(const std::wstring& temporary, const user_account& user,
                          std::uint64_t own_start) noexcept {
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      FindFirstFileW((temporary + std::wstring(kFolderPrefix) + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    const std::wstring folder = temporary + found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
        as_number(found.ftCreationTime) < own_start && run_is_over(found.cFileName) &&
        owned_by(folder, user)) {
      remove_folder(folder);
    }
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
}

// This run's folder, made on the first copy and removed at exit.
class run_folder {
 public:
  ~run_folder() {
    if (!path_.empty()) {
      remove_folder(path_);
    }
  }

  // The folder, made if need be; empty with the reason in `why_not` when it
  // cannot be made.
  const std::wstring& path(std::string& why_not) {
    const std::lock_guard lock(mutex_);
    if (path_.empty()) {
      make(why_not);
    }
    return path_;
  }

  // A new name for the next copy in the folder.
  std::wstring next_copy() {
    const std::lock_guard lock(mutex_);
    return path_ + L"\\copy-" + std::to_wstring(++copies_) + L".dll";
  }

 private:
  void make(std::string& why_not) {
    wchar_t temporary[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
    if (length == 0 || length > MAX_PATH) {
      why_not = "cannot find the temporary folder: " + system_error_text(GetLastError());
      return;
    }
    const std::wstring folder(temporary, length);
    const std::optional<user_account> user = current_user(why_not);
    const std::optional<std::uint64_t> own_start = start_of(GetCurrentProcess());
    if (!user || !own_start) {
      if (!own_start) {
        why_not = "cannot learn the process's start: " + system_error_text(GetLastError());
      }
      return;
    }
    remove_stale_folders(folder, *user, *own_start);

    // Owned by the user, and reached by the user alone; what is made in it
    // inherits that.
    const std::wstring rules = L"O:" + user->sid_text + L"D:P(A;OICI;FA;;;" + user->sid_text + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1,
                                                             &descriptor, nullptr) == 0) {
      why_not = "cannot describe the copies' folder: " + system_error_text(GetLastError());
      return;
    }
    const std::unique_ptr<void, local_free> descriptor_owner(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    wchar_t run[64];
    std::swprintf(run, std::size(run), L"%lu-%016llx-", GetCurrentProcessId(),
                  static_cast<unsigned long long>(*own_start));
    // A folder of that name already there is no one's to trust: another name.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      const std::wstring name =
          folder + std::wstring(kFolderPrefix) + run + std::to_wstring(attempt);
      if (CreateDirectoryW(name.c_str(), &attributes) != 0) {
        path_ = name;
        return;
      }
      if (GetLastError() != ERROR_ALREADY_EXISTS) {
        break;
      }
    }
    why_not =
        "cannot create a folder in " + to_utf8(folder) + ": " + system_error_text(GetLastError());
  }

  std::mutex mutex_;
  std::wstring path_;
  unsigned copies_ = 0;
};

run_folder& this_runs_folder() {
  static run_folder folder;
  return folder;
}

// Copies the file `from` into the new file `to`; the reason when it cannot.
std::optional<std::string> copy_file(const std::wstring& from, const std::wstring& to) {
  const HANDLE source = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (source == INVALID_HANDLE_VALUE) {
    return "cannot open the module: " + system_error_text(GetLastError());
  }
  const HANDLE target = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (target == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    CloseHandle(source);
    return "cannot create " + to_utf8(to) + ": " + system_error_text(error);
  }
  std::optional<std::string> failure;
  std::vector<char> block(64 * 1024);
  for (;;) {
    DWORD got = 0;
    if (ReadFile(source, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) == 0) {
      failure = "cannot read the module: " + system_error_text(GetLastError());
      break;
    }
    if (got == 0) {
      break;
    }
    DWORD written = 0;
    if (WriteFile(target, block.data(), got, &written, nullptr) == 0 || written != got) {
      failure =
          "cannot copy the module into " + to_utf8(to) + ": " + system_error_text(GetLastError());
      break;
    }
  }
  CloseHandle(target);
  CloseHandle(source);
  return failure;
}

}  // namespace

std::unique_ptr<module_session> load_private_copy(const std::string& module_path,
                                                  const host_settings& settings,
                                                  const failure_handler& on_failure,
                                                  std::string& why_not) {
  run_folder& folder = this_runs_folder();
  if (folder.path(why_not).empty()) {
    return nullptr;
  }
  const std::wstring copy = folder.next_copy();
  try {
    if (const std::optional<std::string> failure = copy_file(to_wide(module_path), copy)) {
      why_not = *failure;
    } else {
      return std::make_unique<module_session>(to_utf8(copy), settings, on_failure);
    }
  } catch (const hostsim::load_error& error) {
    why_not = error.what();
  } catch (const hostsim::host_error& error) {
    why_not = error.what();
  } catch (const std::length_error& error) {
    why_not = error.what();  // a name the system cannot take
  } catch (...) {
    // Out of memory: the copy goes, and the caller hears of it.
    DeleteFileW(copy.c_str());
    throw;
  }
  // Not loaded, so not in use: it can go now.
  DeleteFileW(copy.c_str());
  return nullptr;
}

}  // namespace eurox
