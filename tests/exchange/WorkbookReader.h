#pragma once

#include <string>
#include <vector>

// Reads back a workbook as an independent reader would: the zip's parts
// through the unzip program, their XML through expat.
namespace WorkbookReader {

struct Cell {
    std::string text; // the string, or the number as stored
    bool number{false};
    bool date{false}; // a number whose format shows a date or a time
};

struct Workbook {
    bool read{false};
    std::string sheetName;
    std::string title, subject, author;
    std::vector<std::vector<Cell>> rows; // row by row, cells by column (missing cells empty)
};

Workbook Read(const std::string& path);

} // namespace WorkbookReader
