/*
 * Walks the text once with a single position, cutting cells at commas and records at line ends.
 * The outer loop makes one record per pass, the inner loop one cell, through a quoted or an
 * unquoted branch; the atLineEnd helper moves the position past a break when it finds one. The
 * line counter runs alongside so that cells and errors carry their source line.
 */
#include "tools/tablec/CsvReader.h"

#include "tools/tablec/TableSourceError.h"

namespace reef::tablec {

std::vector<CsvRecord> ReadCsv(std::string_view text, std::string_view fileName) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<CsvRecord> records;
  std::size_t pos = 0;
  int line = 1;
  const std::size_t n = text.size();

  // Whether pos is at a line end; consumes it.
  auto atLineEnd = [&]() {
    if (pos < n && text[pos] == '\n') {
      ++pos;
      return true;
    }
    if (pos + 1 < n && text[pos] == '\r' && text[pos + 1] == '\n') {
      pos += 2;
      return true;
    }
    return false;
  };

  while (pos < n) {
    CsvRecord record;
    record.line = line;
    bool recordDone = false;
    // Tells a line holding just "" apart from a blank line: the first is kept as a record with one
    // empty cell.
    bool anyQuoted = false;
    while (!recordDone) {
      CsvCell cell;
      cell.line = line;
      cell.column = static_cast<int>(record.cells.size()) + 1;
      if (pos < n && text[pos] == '"') {
        anyQuoted = true;
        ++pos;
        while (true) {
          if (pos >= n)
            throw TableSourceError(fileName, cell.line, cell.column, "unterminated quoted cell");
          const char c = text[pos++];
          if (c == '"') {
            // A doubled quote stands for one, so "a""b" yields a"b; a single one ends the cell.
            if (pos < n && text[pos] == '"') {
              cell.text += '"';
              ++pos;
              continue;
            }
            break;
          }
          if (c == '\r' && pos < n && text[pos] == '\n') continue;  // CRLF inside a cell is LF
          if (c == '\n') ++line;
          cell.text += c;
        }
        if (pos < n && text[pos] == ',') {
          ++pos;
        } else if (pos >= n || atLineEnd()) {
          recordDone = true;
        } else {
          throw TableSourceError(fileName, line, cell.column,
                                 "unexpected text after the closing quote of a cell");
        }
      } else {
        while (true) {
          if (pos >= n) {
            recordDone = true;
            break;
          }
          if (text[pos] == ',') {
            ++pos;
            break;
          }
          if (atLineEnd()) {
            recordDone = true;
            break;
          }
          // Quoting has to start at the cell's first character; a space before the quote leads
          // here.
          if (text[pos] == '"')
            throw TableSourceError(fileName, line, cell.column,
                                   "a quote inside an unquoted cell (quote the whole cell and "
                                   "double the quote)");
          cell.text += text[pos++];
        }
      }
      record.cells.push_back(std::move(cell));
      // A comma right before the end of the data still opens one more (empty) cell.
      if (!recordDone && pos >= n) {
        CsvCell last;
        last.line = line;
        last.column = static_cast<int>(record.cells.size()) + 1;
        record.cells.push_back(std::move(last));
        recordDone = true;
      }
    }
    const bool blank = record.cells.size() == 1 && record.cells[0].text.empty() && !anyQuoted;
    if (!blank) records.push_back(std::move(record));
    // Breaks inside quoted cells were counted on the way; this adds the one that ended the record.
    ++line;
  }
  return records;
}

}  // namespace reef::tablec
