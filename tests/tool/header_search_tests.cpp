// The header search over a record of millions of cells holds a few of them,
// not one string each (a record of 4 MiB of ';' took 281 MB so), and says
// what it said before.
#include "csv/header_search.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/column_list.hpp"
#include "common/tool_error.hpp"
#include "input/encoding_converter.hpp"

namespace {

TEST(HeaderSearch, HoldsAFewCellsOfAWideRecord) {
  const std::vector<eurox::column_choice> asked =
      eurox::parse_column_choices(std::vector<std::string>{"x"});
  eurox::encoding_converter to_utf8("UTF-8", "UTF-8");
  eurox::header_search search(asked, nullptr, ';', true, to_utf8, 100, "wide.csv");
  const std::string delimiters(eurox::header_search::kMostHeldBytes, ';');
  EXPECT_FALSE(search.feed(delimiters));
  EXPECT_LE(search.cell_texts_held(), eurox::kMostListedCells);
  std::string empty_cells;
  for (std::size_t i = 0; i < eurox::kMostListedCells; ++i) {
    empty_cells += "'', ";
  }
  try {
    search.finish();
    ADD_FAILURE() << "no header, and none was said";
  } catch (const eurox::input_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "wide.csv: no record among the first 1 holds every column asked for ('x'); "
              "closest is record 1, without 'x': " +
                  empty_cells +
                  "...; the cells were split at ';', the delimiter found in the first records "
                  "(--delimiter sets another)");
  }
}

}  // namespace
