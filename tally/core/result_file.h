// The tally result file "集計結果.csv".
#pragma once

#include <cstddef>
#include <string>

#include "tally_tables.h"

namespace tally {

// The system's name of the result file in the working folder.
std::string ResultFileName();

// The bytes of the result file: the question row, the choice row and one row per answer file.
// Every cell is followed by a comma, every row ends with CR LF. In every cell a CP932 lead byte
// without its trail byte becomes "?". A cell copied from an answer file's text lines (computer
// name, name, free-text answer) that starts with =, +, -, @, TAB or CR gets a leading "'", so a
// spreadsheet never takes it for a formula. Then a cell holding a comma, a double quote, CR or
// LF is quoted, inner double quotes doubled; all else is copied as is.
std::string FormatResultFile(const TallyTables& tables, std::size_t answerFileCount);

// Replaces "集計結果.csv" in the working folder in one step. Throws IoError.
void WriteResultFile(const TallyTables& tables, std::size_t answerFileCount);

}  // namespace tally
