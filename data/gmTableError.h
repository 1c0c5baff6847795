#pragma once
// The error a damaged table file raises while loading: names the file and what is wrong with it.
// Thrown by gmTable::Load; the table system ends its loading with it.
#include <stdexcept>
#include <string>
#include <string_view>

namespace reef {

class gmTableError : public std::runtime_error {
 public:
  gmTableError(std::string_view fileName, std::string_view problem)
      : std::runtime_error(std::string(fileName) + ": " + std::string(problem)),
        m_szFileName(fileName),
        m_szProblem(problem) {}

  const std::string& FileName() const { return m_szFileName; }
  const std::string& Problem() const { return m_szProblem; }

 private:
  std::string m_szFileName;
  std::string m_szProblem;
};

}  // namespace reef
