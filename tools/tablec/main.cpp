// tablec in.csv out.bytes: compiles one CSV table source into the binary table format.
// Errors are printed as file:line:column: message and the exit status is 1 (2 for bad usage).
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/tablec/TableSource.h"
#include "tools/tablec/TableSourceError.h"
#include "tools/tablec/TableWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tablec <in.csv> <out.bytes>\n";
    return 2;
  }
  const std::filesystem::path in = argv[1];
  const std::filesystem::path out = argv[2];
  const std::string name = in.filename().string();
  try {
    std::ifstream file(in, std::ios::binary);
    if (!file) {
      std::cerr << in.string() << ": cannot open the file\n";
      return 1;
    }
    std::ostringstream text;
    text << file.rdbuf();
    const std::string bytes = reef::tablec::WriteTable(reef::tablec::ParseTableCsv(text.str(), name));

    // Written beside the target and renamed over it, so a failed run leaves no half-written table.
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
    std::filesystem::path temp = out;
    temp += ".tmp";
    {
      std::ofstream result(temp, std::ios::binary | std::ios::trunc);
      result.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!result.flush()) {
        std::cerr << out.string() << ": cannot write the file\n";
        std::filesystem::remove(temp);
        return 1;
      }
    }
    std::filesystem::rename(temp, out);
  } catch (const reef::tablec::TableSourceError& e) {
    std::cerr << in.string() << ":" << e.Line() << ":" << e.Column() << ": error: " << e.Message()
              << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << in.string() << ": error: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
