#include "csv/csv_cell_scanner.hpp"

namespace eurox {

csv_cell_scanner::csv_cell_scanner(char delimiter) : delimiter_(delimiter) {
  ends_unquoted_[static_cast<unsigned char>(delimiter)] = true;
  ends_unquoted_['\r'] = true;
  ends_unquoted_['\n'] = true;
}

}  // namespace eurox
