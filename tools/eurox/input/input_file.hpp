// An input named on the command line: a file, or standard input for "-".
#pragma once

#include <string>
#include <string_view>

namespace eurox {

inline constexpr std::string_view kStdinName = "-";
// How standard input is named in messages.
inline constexpr std::string_view kStdinLabel = "<stdin>";

// The name of the input `name` in messages: "<stdin>" for "-", else the file
// name with every byte a terminal would act on spelled out (visible_name).
std::string input_label(std::string_view name);

class input_file {
 public:
  // Opens `name` for reading; standard input for "-". Throws std::system_error
  // (with the name in its message) when the file cannot be opened.
  explicit input_file(const std::string& name);
  ~input_file();
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;

  int fd() const noexcept { return fd_; }
  // The name used in messages: input_label(name).
  std::string_view label() const noexcept { return label_; }
  // The size when the input is a regular file, else 0.
  unsigned long long regular_size() const noexcept { return regular_size_; }

 private:
  int fd_ = -1;
  bool owned_ = false;
  std::string label_;
  unsigned long long regular_size_ = 0;
};

}  // namespace eurox
