// The delimited import reader: tab, comma and merge files in the character sets
// a user may name, read record by record as an import does.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "ovengine/DelimitedText.h"

using namespace Quarn;

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the format and the character set named for a file
    // without a byte order mark.
    static const DelimitedFormat kFormats[] = {DelimitedFormat::kTab, DelimitedFormat::kComma,
                                               DelimitedFormat::kMerge};
    static const char* const kCharacterSets[] = {"UTF-8", "windows-1252", "UTF-16LE", "UTF-16BE", "Shift_JIS",
                                                 "macintosh"};
    const DelimitedFormat format = kFormats[data[0] % 3];
    const char* characterSet = kCharacterSets[(data[0] / 3) % 6];

    DelimitedTextReader reader(format);
    if (reader.OpenBytes(std::string(Fuzz::AsText(data + 1, size - 1)), characterSet).IsError()) return 0;
    DelimitedRow row;
    int64_t records = 0;
    int64_t lastLine = 0;
    for (;;) {
        const DelimitedTextReader::Result result = reader.Next(row);
        if (result == DelimitedTextReader::Result::kEnd) break;
        // Every record ends a line or the file, so there are never more than bytes.
        if (++records > int64_t(size) + 1) Fuzz::Fail("the reader hands out records without reading");
        if (row.line < 1 || row.line < lastLine) Fuzz::Fail("a record's line goes backwards");
        lastLine = row.line;
        if (result == DelimitedTextReader::Result::kBadRow) {
            if (!row.values.empty() || reader.GetFault() == DelimitedTextReader::Fault::kNone)
                Fuzz::Fail("a bad row with values or without a fault");
            continue;
        }
        for (const auto& value : row.values)
            if (value.empty()) Fuzz::Fail("a value without its first repetition");
    }
    if (reader.GetRowsReturned() + reader.GetRowsSkipped() != records) Fuzz::Fail("records lost from the count");
    if (reader.GetBytesConsumed() > int64_t(size)) Fuzz::Fail("more bytes consumed than given");
    return 0;
}
