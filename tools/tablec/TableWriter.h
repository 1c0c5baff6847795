#pragma once
// Encodes a table into the binary table format gmTable loads: little-endian, no padding, format
// flag 0, a short skipped tag, the field descriptors, then the rows. Used by tablec and tests.
#include <string>

#include "tools/tablec/TableSource.h"

namespace reef::tablec {

// The file's bytes. Throws std::invalid_argument when a value does not fit the format (a text
// over 32767 bytes, too many fields) or is not of its field's type.
std::string WriteTable(const TableSource& table);

}  // namespace reef::tablec
