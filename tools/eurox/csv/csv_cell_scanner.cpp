/*
 * Copies the content of a cell that comes in several pieces, or goes on past a scan's bytes, into
 * held_, at most most_content_ bytes of it.
 */
#include "csv/csv_cell_scanner.hpp"

namespace eurox {

void csv_cell_scanner::hold_content(std::string_view piece) {
  if (pieces_++ == 1) {
    held_.assign(first_piece_.substr(0, most_content_));
  }
  if (held_.size() < most_content_) {
    held_.append(piece.substr(0, most_content_ - held_.size()));
  }
}

void csv_cell_scanner::keep_open_content() {
  if (pieces_ == 1) {
    held_.assign(first_piece_.substr(0, most_content_));
    // Counts as two pieces from now on, so that content() reads held_ and the next piece is
    // appended there; first_piece_ points into bytes of the scan that is ending.
    pieces_ = 2;
  }
  began_before_ = true;
  cell_start_ = 0;
}

}  // namespace eurox
