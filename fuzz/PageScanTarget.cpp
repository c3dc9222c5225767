// The page-by-page reader of damaged files: any bytes as the file, and after
// a separator any bytes as its write-ahead log.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "dbcore/DBPageScan.h"

#include <cstring>
#include <string>

using namespace Quarn;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

namespace {

DBPageScan::ReadAt Reader(const std::string& bytes) {
    return [&bytes](uint64_t offset, size_t length, uint8_t* into) {
        if (offset > bytes.size() || length > bytes.size() - offset) return false;
        std::memcpy(into, bytes.data() + offset, length);
        return true;
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> pieces = Fuzz::Split(Fuzz::AsText(data, size), "\n--log--\n", 2);
    const std::string& file = pieces[0];
    const std::string log = pieces.size() > 1 ? pieces[1] : std::string();
    DBPageScan scan(Reader(file), file.size(), log.empty() ? DBPageScan::ReadAt() : Reader(log), log.size());
    uint64_t records = 0;
    scan.Scan([&](std::span<const ScannedValue> record) {
        uint64_t bytes = 0;
        for (const ScannedValue& value : record)
            bytes += value.bytes.size();
        // A record is made of the bytes read, never of more.
        if (bytes > file.size() + log.size()) Fuzz::Fail("a record larger than its file");
        ++records;
        return true;
    });
    const PageScanCounts& counts = scan.GetCounts();
    if (uint64_t{counts.pagesRead} + counts.pagesLost > scan.GetPageCount())
        Fuzz::Fail("more pages counted than the file holds");
    return 0;
}
