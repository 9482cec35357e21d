/*
 * Checks the text that entryCell makes of a name and its count: 19 characters, with the name at
 * the left and the count at the right, over a table of parameterised cases.
 */
#include "editing/entry_cell.h"

#include <gtest/gtest.h>

#include <climits>

namespace kinlex {
namespace {

struct CellCase {
  const char* name;
  int32_t count;
  std::string cell;
};

// Found by GoogleTest through the argument's type and used to print a failing case readably.
void PrintTo(const CellCase& c, std::ostream* out) { *out << c.name << " " << c.count; }

class EntryCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(EntryCellTest, CellText) {
  NameEntry e{};
  setEntryName(e, GetParam().name);
  e.useCount = GetParam().count;
  std::string cell = entryCell(e);
  EXPECT_EQ(cell, GetParam().cell);
  EXPECT_EQ(cell.size(), 19u);
}

// A sixteen-letter name leaves three columns, so 1000 becomes three asterisks. Fifteen letters
// leave four: 1000 just fits, while -1000 needs five and gives a blank and asterisks.
INSTANTIATE_TEST_SUITE_P(
    Forms, EntryCellTest,
    ::testing::Values(CellCase{"Smith", 0, "Smith             0"},            //
                      CellCase{"Smith", 7, "Smith             7"},            //
                      CellCase{"Smith", 999, "Smith           999"},          //
                      CellCase{"Smith", -7, "Smith            -7"},           //
                      CellCase{"Smith", -99, "Smith           -99"},          //
                      CellCase{"Jones", 1000, "Jones          1000"},         // wide form: 5 + 10 blanks + 4
                      CellCase{"Smith", -100, "Smith          -100"},         //
                      CellCase{"Smith", -1234, "Smith         -1234"},        //
                      CellCase{"ABCDEFGHIJKLMNOP", 1000, "ABCDEFGHIJKLMNOP***"},
                      CellCase{"ABCDEFGHIJKLMNO", 1000, "ABCDEFGHIJKLMNO1000"},  // exactly 19: no blank between
                      CellCase{"ABCDEFGHIJKLMNO", -1000, "ABCDEFGHIJKLMNO ***"},
                      CellCase{"", 65535, "              65535"},
                      CellCase{"Ab  Cd", INT_MIN, "Ab  Cd  -2147483648"}));

}  // namespace
}  // namespace kinlex
