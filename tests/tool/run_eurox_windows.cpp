// run_eurox.hpp on Windows: the program started with CreateProcessW, its
// arguments quoted as the runtime's parser takes them apart again, every
// name and variable in UTF-16, its standard streams files of the scratch
// folder opened as handles it inherits.
#include <windows.h>

#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "run_eurox.hpp"

namespace eurox_test {
namespace {

std::wstring wide(std::string_view utf8) {
  if (utf8.empty()) {
    return {};
  }
  const int length = static_cast<int>(utf8.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, text.data(), needed);
  return text;
}

std::string utf8(std::wstring_view text) {
  if (text.empty()) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(), needed, nullptr, nullptr);
  return bytes;
}

// One argument as CommandLineToArgvW and the C runtime split the command
// line: quoted, with the backslashes before a quote doubled.
void append_quoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line.push_back(L'"');
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line.push_back(c);
  }
  line.append(2 * backslashes, L'\\');
  line.push_back(L'"');
}

// The name of a NAME=VALUE entry, in upper case: the system's names are
// alike in either case.
std::wstring variable_name(const std::wstring& entry) {
  // A leading '=' belongs to the name (the system's per-drive folders).
  std::wstring name = entry.substr(0, entry.find(L'=', 1));
  for (wchar_t& c : name) {
    c = static_cast<wchar_t>(std::towupper(c));
  }
  return name;
}

bool kept_from_parent(const std::wstring& name, const std::vector<std::wstring>& replaced) {
  if (name == L"EUROX_MODULE" || name == L"CI") {
    return false;
  }
  for (const std::wstring& other : replaced) {
    if (variable_name(other) == name) {
      return false;
    }
  }
  return true;
}

// The parent's environment without EUROX_MODULE and CI, with `added`
// (UTF-8 NAME=VALUE entries) in place of any of the same name.
std::wstring environment_block(const std::vector<std::string>& added) {
  std::vector<std::wstring> own;
  for (const std::string& entry : added) {
    own.push_back(wide(entry));
  }
  std::wstring block;
  wchar_t* const strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    const std::wstring text(entry);
    if (kept_from_parent(variable_name(text), own)) {
      block.append(text).push_back(L'\0');
    }
  }
  FreeEnvironmentStringsW(strings);
  for (const std::wstring& entry : own) {
    block.append(entry).push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

struct handle_closer {
  void operator()(void* handle) const noexcept { CloseHandle(handle); }
};
using handle_owner = std::unique_ptr<void, handle_closer>;

// A file of the scratch folder as a handle the child inherits.
handle_owner inherited_file(const std::string& path, bool for_writing) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE handle =
      CreateFileW(wide(path).c_str(), for_writing ? GENERIC_WRITE : GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                  for_writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot open " + path);
  }
  return handle_owner(handle);
}

std::FILE* open_file(const std::string& path, const wchar_t* mode) {
  return _wfopen(wide(path).c_str(), mode);
}

}  // namespace

scratch_dir::scratch_dir() {
  wchar_t temporary[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (length == 0 || length > MAX_PATH) {
    throw std::runtime_error("no temporary folder");
  }
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::wstring name = std::wstring(temporary, length) + L"eurox-test-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
    if (CreateDirectoryW(name.c_str(), nullptr) != 0) {
      path_ = utf8(name);
      // One kind of separator in the names the tests build from it.
      for (char& c : path_) {
        c = c == '\\' ? '/' : c;
      }
      if (path_.back() == '/') {
        path_.pop_back();
      }
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch folder");
}

scratch_dir::~scratch_dir() {
  // A child that has ended may hold its files a moment longer: Wine closes
  // its handles only after the wait for it has returned.
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(wide(path_)), error);
    if (!error) {
      return;
    }
    Sleep(10);
  }
}

std::string scratch_dir::write(const std::string& name, std::string_view bytes) const {
  const std::string full = path_ + "/" + name;
  std::FILE* file = open_file(full, L"wb");
  if (file == nullptr) {
    throw std::runtime_error("cannot write " + full);
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return full;
}

std::string read_file(const std::string& path) {
  std::string text;
  std::FILE* file = open_file(path, L"rb");
  if (file == nullptr) {
    return text;
  }
  char block[1 << 16];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
    text.append(block, got);
  }
  std::fclose(file);
  return text;
}

namespace {

// How the child's standard streams are joined; by default files of the
// scratch folder, standard input holding the input.
struct streams {
  std::size_t piece = 0;            // standard input through a pipe, in writes of this size
  bool errors_with_output = false;  // standard error the same file as standard output
  bool output_unread = false;       // standard output a pipe whose reading end is closed
};

struct pipe_ends {
  handle_owner read;
  handle_owner write;
};

// A pipe of which the end the child takes is inherited.
pipe_ends new_pipe(bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (CreatePipe(&read, &write, &inherit, 0) == 0) {
    throw std::runtime_error("cannot make a pipe");
  }
  SetHandleInformation(child_reads ? write : read, HANDLE_FLAG_INHERIT, 0);
  return {handle_owner(read), handle_owner(write)};
}

run_result run_with(const std::string& program, const std::vector<std::string>& args,
                    std::string_view input, const std::vector<std::string>& env,
                    const streams& joined) {
  const scratch_dir files;
  const std::string out = files.path() + "/stdout";
  const std::string err = files.path() + "/stderr";

  std::wstring line;
  append_quoted(line, wide(program));
  for (const std::string& argument : args) {
    line.push_back(L' ');
    append_quoted(line, wide(argument));
  }
  std::wstring environment = environment_block(env);

  run_result result;
  {
    handle_owner stdin_handle;
    handle_owner stdin_writer;
    if (joined.piece > 0) {
      pipe_ends ends = new_pipe(true);
      stdin_handle = std::move(ends.read);
      stdin_writer = std::move(ends.write);
    } else {
      stdin_handle = inherited_file(files.write("stdin", input), false);
    }
    handle_owner stdout_handle;
    if (joined.output_unread) {
      // The reading end goes at once: every write of the child fails.
      stdout_handle = std::move(new_pipe(false).write);
    } else {
      stdout_handle = inherited_file(out, true);
    }
    const handle_owner stderr_handle =
        joined.errors_with_output ? handle_owner() : inherited_file(err, true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = stdin_handle.get();
    startup.hStdOutput = stdout_handle.get();
    startup.hStdError = joined.errors_with_output ? stdout_handle.get() : stderr_handle.get();
    PROCESS_INFORMATION started{};
    const std::wstring application = wide(program);
    // Under Wine on a busy machine a start now and then fails with
    // ERROR_INTERNAL_ERROR, before the program runs at all: tried again.
    for (int attempt = 1;; ++attempt) {
      if (CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                         CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(), nullptr,
                         &startup, &started) != 0) {
        break;
      }
      const DWORD error = GetLastError();
      if (error != ERROR_INTERNAL_ERROR || attempt == 3) {
        throw std::runtime_error("cannot run " + program + ": error " + std::to_string(error));
      }
      Sleep(200);
    }
    CloseHandle(started.hThread);
    // The child holds its own ends now; the writer's end is the parent's alone.
    stdin_handle.reset();
    if (stdin_writer) {
      for (std::string_view rest = input; !rest.empty();) {
        const std::string_view piece = rest.substr(0, joined.piece);
        DWORD written = 0;
        if (WriteFile(stdin_writer.get(), piece.data(), static_cast<DWORD>(piece.size()), &written,
                      nullptr) == 0) {
          break;  // the child stopped reading
        }
        rest.remove_prefix(written);
      }
      stdin_writer.reset();
    }
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = 0;
    // Codes from 0xC0000000 up are the system's for a process that crashed.
    if (GetExitCodeProcess(started.hProcess, &code) != 0 && code < 0xC0000000u) {
      result.exit_status = static_cast<int>(code);
    }
    CloseHandle(started.hProcess);
  }
  result.out = read_file(out);
  result.err = read_file(err);
  return result;
}

}  // namespace

run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       std::string_view input, const std::vector<std::string>& env) {
  return run_with(program, args, input, env, streams{});
}

run_result run_eurox_piped(const std::vector<std::string>& args, const std::string& file,
                           std::size_t piece) {
  // As fast as the writer can: the pipe's own buffer's worth at a time.
  return run_with(EUROX_PATH, args, read_file(file), {}, streams{piece == 0 ? 64 * 1024 : piece});
}

run_result run_eurox_errors_with_output(const std::vector<std::string>& args) {
  streams joined;
  joined.errors_with_output = true;
  return run_with(EUROX_PATH, args, {}, {}, joined);
}

run_result run_eurox_unwritable_output(const std::vector<std::string>& args) {
  streams joined;
  joined.output_unread = true;
  return run_with(EUROX_PATH, args, {}, {}, joined);
}

run_result run_eurox_without_module_copies(const std::vector<std::string>& args) {
  const scratch_dir dir;
  return run_eurox(args, {}, {kTemporaryFolderVariable + ("=" + dir.path()) + "/no-such-folder"});
}

}  // namespace eurox_test
