// A small reader of the result file's CSV, to check what a spreadsheet will see: rows end at
// CR LF; cells are separated by commas; a cell in double quotes may hold commas, CR, LF and
// doubled double quotes. Returns nothing when the bytes are not well-formed CSV.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

using CsvRow = std::vector<std::string>;

inline std::optional<std::vector<CsvRow>> ReadCsv(std::string_view bytes) {
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string cell;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] == '"' && cell.empty()) {
            // Quoted cell: runs to the closing quote; "" stands for one quote.
            ++i;
            for (;;) {
                if (i >= bytes.size()) {
                    return std::nullopt;
                }
                if (bytes[i] == '"') {
                    if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += bytes[i++];
            }
            if (i < bytes.size() && bytes[i] != ',' && bytes[i] != '\r') {
                return std::nullopt;
            }
            continue;
        }
        if (bytes[i] == ',') {
            row.push_back(std::move(cell));
            cell.clear();
            ++i;
        } else if (bytes[i] == '\r') {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '\n') {
                return std::nullopt;
            }
            row.push_back(std::move(cell));
            cell.clear();
            rows.push_back(std::move(row));
            row.clear();
            i += 2;
        } else if (bytes[i] == '"' || bytes[i] == '\n') {
            return std::nullopt;  // a quote or line feed inside an unquoted cell
        } else {
            cell += bytes[i++];
        }
    }
    if (!row.empty() || !cell.empty()) {
        return std::nullopt;  // the last row must end with CR LF
    }
    return rows;
}

}  // namespace test_support
