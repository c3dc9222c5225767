#pragma once

#include "basekit/unistring.h"

#include <cstdint>

namespace Quarn {

class SwapIStream;
class SwapOStream;

/// What all print settings share: the print job's name and whether they changed
/// since they were read or saved.
class PrintSettingsCommon {
public:
    void SetJobName(const unistring& name);
    const unistring& GetJobName() const { return mJobName; }
    bool IsModified() const { return mModified; }
    void SetModified(bool modified) { mModified = modified; }

private:
    unistring mJobName;
    bool mModified{false};
};

} // namespace Quarn

/// The print settings of a file.
///
/// Stored form, most significant byte first: a version byte (1), the job name
/// (SCSU string), the number of copies (int32), the first and last page (int32,
/// 0 for all pages) and the collate flag (one byte).
class PrintSettings : public Quarn::PrintSettingsCommon {
public:
    PrintSettings() = default;
    /// Reads stored settings; a stream that does not hold whole settings of a
    /// known version leaves the defaults.
    explicit PrintSettings(Quarn::SwapIStream& stream);

    /// Writes nothing and fails the stream when the job name has no stored form.
    void Write(Quarn::SwapOStream& stream) const;

    int32_t GetCopies() const { return mCopies; }
    void SetCopies(int32_t copies);
    int32_t GetFirstPage() const { return mFirstPage; }
    int32_t GetLastPage() const { return mLastPage; }
    /// 0 and 0 print every page.
    void SetPageRange(int32_t first, int32_t last);
    bool IsCollated() const { return mCollate; }
    void SetCollated(bool collate);

private:
    int32_t mCopies{1};
    int32_t mFirstPage{0};
    int32_t mLastPage{0};
    bool mCollate{true};
};
