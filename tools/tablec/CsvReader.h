#pragma once
// Splits CSV text into records of cells: comma-separated, double-quoted cells may hold commas,
// line breaks and doubled quotes; LF or CRLF line ends; a leading UTF-8 byte-order mark is
// skipped and blank lines are dropped. Used by the table source parser.
#include <string>
#include <string_view>
#include <vector>

namespace reef::tablec {

struct CsvCell {
  std::string text;
  int line = 0;    // line the cell starts on, 1-based
  int column = 0;  // the cell's number in its record, 1-based
};

struct CsvRecord {
  std::vector<CsvCell> cells;
  int line = 0;
};

// Throws TableSourceError naming the file, line and column of a malformed cell.
std::vector<CsvRecord> ReadCsv(std::string_view text, std::string_view fileName);

}  // namespace reef::tablec
