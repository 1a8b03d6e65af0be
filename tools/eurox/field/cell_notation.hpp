// The notation a cell's own text makes certain, and a column's, judged from
// its first cells. A '.' or ',' before exactly three digits, the number's
// only mark ("1.234", "31.255", "1,234"), groups thousands in one notation
// and marks the decimals in the other: alone, such a cell is ambiguous.
//
//   "12,50" "1.234,56" "1.234.567"         european
//   "12.5" "1,234.56" "1’234" "0.275"      dot
//   "1.234" "1,234"                         ambiguous
//   "100" "-7" "" "Miete"                   either (no mark tells)
//
// A column is european or dot when its cells hold that notation's and none
// of the other's, mixed when they hold both, undecided when none tells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace eurox {

enum class cell_notation : std::uint8_t { either, european, dot, ambiguous };

enum class column_notation : std::uint8_t { european, dot, mixed, undecided };

// What `cell`'s marks between digits tell (a date's '.' tell nothing).
cell_notation notation_of_cell(std::string_view cell) noexcept;

// The cells of a column counted by what they tell.
struct notation_tally {
  std::size_t european = 0;
  std::size_t dot = 0;
  std::size_t ambiguous = 0;

  void count(cell_notation cell) noexcept {
    european += cell == cell_notation::european ? 1 : 0;
    dot += cell == cell_notation::dot ? 1 : 0;
    ambiguous += cell == cell_notation::ambiguous ? 1 : 0;
  }
  column_notation verdict() const noexcept {
    if (european != 0 && dot != 0) {
      return column_notation::mixed;
    }
    if (european != 0) {
      return column_notation::european;
    }
    return dot != 0 ? column_notation::dot : column_notation::undecided;
  }
};

// "european", "dot", "mixed", "undecided".
std::string_view notation_name(column_notation notation) noexcept;

}  // namespace eurox
