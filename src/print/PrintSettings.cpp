#include "print/PrintSettings.h"

#include "basekit/SwapStream.h"

#include <istream>
#include <ostream>

namespace {

constexpr uint8_t kPrintSettingsVersion = 1;

} // namespace

void Quarn::PrintSettingsCommon::SetJobName(const unistring& name) {
    if (name == mJobName) return;
    mJobName = name;
    mModified = true;
}

PrintSettings::PrintSettings(Quarn::SwapIStream& stream) {
    uint8_t version = 0;
    Quarn::unistring jobName;
    PrintSettings read;
    uint8_t collate = 0;
    stream.Get(version);
    stream.Get(jobName);
    stream.Get(read.mCopies);
    stream.Get(read.mFirstPage);
    stream.Get(read.mLastPage);
    stream.Get(collate);
    // Settings that cannot be read are no settings: printing starts from the defaults.
    if (stream->fail() || version != kPrintSettingsVersion) return;
    read.mCollate = collate != 0;
    *this = read;
    SetJobName(jobName);
    SetModified(false);
}

void PrintSettings::Write(Quarn::SwapOStream& stream) const {
    const Quarn::SCSUCompressFromUnistring jobName(GetJobName());
    if (!jobName.IsValid()) {
        stream->setstate(std::ios_base::failbit);
        return;
    }
    stream.Put(kPrintSettingsVersion);
    stream.Put(jobName);
    stream.Put(mCopies);
    stream.Put(mFirstPage);
    stream.Put(mLastPage);
    stream.Put(static_cast<uint8_t>(mCollate ? 1 : 0));
}

void PrintSettings::SetCopies(int32_t copies) {
    if (copies == mCopies) return;
    mCopies = copies;
    SetModified(true);
}

void PrintSettings::SetPageRange(int32_t first, int32_t last) {
    if (first == mFirstPage && last == mLastPage) return;
    mFirstPage = first;
    mLastPage = last;
    SetModified(true);
}

void PrintSettings::SetCollated(bool collate) {
    if (collate == mCollate) return;
    mCollate = collate;
    SetModified(true);
}
