#include "dbcore/HCacheMgr.h"

#include "dbcore/KTFile.h"
#include "headless/Clock.h"

#include <algorithm>

namespace Quarn {

HCacheMgr* HCacheMgr::theHCacheMgr() {
    // Never destroyed: files a static object still holds close after the statics of this
    // file are gone, and must find the manager to leave it.
    static HCacheMgr& sManager = *new HCacheMgr;
    return &sManager;
}

void HCacheMgr::SetCacheSize(uint32_t kilobytes) {
    mCacheSize = std::max<uint32_t>(kilobytes, 1);
    for (KTFile* file : mFiles)
        (void)file->ApplyCacheSize(mCacheSize);
}

void HCacheMgr::SetFlushDelay(int32_t seconds) {
    mFlushDelay = std::max(seconds, 0);
}

void HCacheMgr::OnIdle() {
    const int64_t now = Testing::Clock::GetMilliseconds();
    // A file saved may close another's window and with it the file, so the
    // list is taken first and each file looked for again.
    const std::vector<KTFile*> files = mFiles;
    for (KTFile* file : files) {
        if (std::ranges::find(mFiles, file) == mFiles.end()) continue;
        const int64_t since = file->GetUnsavedSince();
        if (since == 0) continue;
        // A clock set back counts as the delay having passed.
        if (mFlushDelay == 0 || now - since >= int64_t{mFlushDelay} * 1000 || now < since) (void)file->SaveLog();
    }
}

DBError HCacheMgr::FlushEntireCache() {
    DBError first;
    const std::vector<KTFile*> files = mFiles;
    for (KTFile* file : files) {
        if (std::ranges::find(mFiles, file) == mFiles.end() || file->GetUnsavedSince() == 0) continue;
        DBError error = file->SaveLog();
        if (error.IsError() && !first.IsError()) first = error;
    }
    return first;
}

void HCacheMgr::AddFile(KTFile& file) {
    if (std::ranges::find(mFiles, &file) == mFiles.end()) mFiles.push_back(&file);
}

void HCacheMgr::RemoveFile(KTFile& file) {
    std::erase(mFiles, &file);
}

} // namespace Quarn
