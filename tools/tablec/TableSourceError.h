#pragma once
// The error a bad table source raises: the file, the line and column (1-based; the column is the
// cell's number in its record) and what is wrong. tablec prints it and exits non-zero.
#include <stdexcept>
#include <string>
#include <string_view>

namespace reef::tablec {

class TableSourceError : public std::runtime_error {
 public:
  TableSourceError(std::string_view file, int line, int column, std::string_view message)
      : std::runtime_error(std::string(file) + ":" + std::to_string(line) + ":" +
                           std::to_string(column) + ": " + std::string(message)),
        m_File(file),
        m_Line(line),
        m_Column(column),
        m_Message(message) {}

  const std::string& File() const { return m_File; }
  int Line() const { return m_Line; }
  int Column() const { return m_Column; }
  const std::string& Message() const { return m_Message; }

 private:
  std::string m_File;
  int m_Line;
  int m_Column;
  std::string m_Message;
};

}  // namespace reef::tablec
