#pragma once

#include "basekit/RefCountedObj.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTFile.h"

#include <cstdint>
#include <memory>

namespace Quarn {

class DBLogger;
class KTPosition;
class Task;
class TaskHandler;

/// Converts a database file of an older format version (7 to 1207) into a new
/// file of the current one. The old file is opened only to be read and is
/// never written; the new file is built under another name in its folder,
/// brought forward one format version at a time (each step stamping the
/// version it reached) and moved to its own name only when every step
/// succeeded, so that a failed, cancelled or killed conversion leaves no file
/// there that would open as valid.
class DBFileConverter {
public:
    /// What the conversion asks of the program: where its log goes (none when
    /// empty), who shows its progress, and options.
    struct AppInterface {
        UniversalPath logPath;
        TaskHandler* taskHandler{nullptr};
        uint32_t options{0};
    };

    /// The oldest version that converts, and the log texts' group.
    static constexpr uint16_t kOldestConvertible = 7;
    static constexpr int32_t kLogGroup = 129;
    /// Errors of a run: cancelled by the user; the source cannot be converted
    /// (too old, or current already); the source went away under the run.
    static constexpr int32_t kCancelled = 1;
    static constexpr int32_t kNotConvertible = 806;
    static constexpr int32_t kSourceLost = 805;

    DBFileConverter(const UniversalPath& oldPath, const UniversalPath& newPath, AppInterface app);
    virtual ~DBFileConverter();
    DBFileConverter(const DBFileConverter&) = delete;
    DBFileConverter& operator=(const DBFileConverter&) = delete;

    /// 0 on success. Before anything is written: the source's own error when it
    /// cannot be read, 806 when its version does not convert, 815 when the new
    /// file exists already. 1 when the user cancelled; a step's error when it
    /// failed (806 too for layouts of the old model that no subclass converts).
    /// After any failure the new path is empty and no new file is there.
    virtual DBError Run();

    /// Reads the source's version and description (once) and probes that it
    /// opens; the error of that reading.
    DBError ReadVersion();
    /// ReadVersion's error, else 806 for a version outside 7..1207.
    DBError Validate();
    uint16_t GetSourceVersion() const { return mSourceVersion; }
    /// The source's version description; its number followed by ".0" when it
    /// has none; "?.??" until read.
    const unistring& GetVersionText() const { return mVersionText; }
    bool IsSourceReadable() const { return mSourceReadable; }

    const UniversalPath& GetOldPath() const { return mOldPath; }
    /// Empty after a failed run: there is no converted file.
    const UniversalPath& GetNewPath() const { return mNewPath; }
    const AppInterface& GetAppInterface() const { return mApp; }

    /// A layout's flags as versions before 1203 kept them, in one word in
    /// front of its record: the member flags and the private flags they
    /// give. `separator`: the layout is named "-".
    struct LayoutFlags {
        uint64_t member{0};
        uint64_t own{0};
    };
    static LayoutFlags ConvertLayoutFlagWord(uint32_t word, bool separator);

protected:
    /// The program's own step after the engine's, on the opened destination;
    /// the source's root is given to read from. Nothing here.
    virtual DBError ConvertAppNodes(KTPosition& sourceRoot);
    /// Moves the destination's layouts, which versions before 1205 kept as
    /// flat lists of old object records, to the current object model. The
    /// engine alone has no layout model: here a file with such layouts is
    /// refused (806), so that it never comes out with layouts no one can open.
    virtual DBError ConvertLayoutModel(KTPosition& sourceRoot);

    /// The destination while the run has it open.
    KTFile& GetDestination() { return *mDestination; }
    DBLogger* GetLogger() { return mLogger.get(); }
    /// Stamps the version into the destination with the description every
    /// step writes.
    DBError SetFileVersion(uint16_t version);

private:
    DBError CopyData();
    DBError FixStorageHeader();
    DBError OpenDestination();
    DBError UpdateToVersion11();
    DBError ConvertV11ToV1200();
    DBError ConvertV1200ToV1201();
    DBError ConvertV1201ToV1202();
    DBError ConvertV1202ToV1203();
    DBError ConvertV1203ToV1204();
    DBError ConvertV1204ToV1205();
    DBError ConvertV1205ToV1206();
    DBError ConvertV1206ToV1207();
    DBError ConvertToV1208();
    /// 805 with the source's name when the source is no longer open.
    DBError CheckSourceOpen();
    void ConvertScriptFlags();
    void ConvertLayoutFlags();
    void Log(int32_t id, const std::vector<unistring>& params = {});

    UniversalPath mOldPath;
    UniversalPath mNewPath;
    AppInterface mApp;
    std::unique_ptr<DBLogger> mLogger;
    RefCountedObjPtr<KTFile> mSource;
    RefCountedObjPtr<KTFile> mDestination;
    UniversalPath mBuildingPath;
    bool mVersionRead{false};
    unistring mVersionText{u"?.??"};
    uint16_t mSourceVersion{0};
    bool mSourceReadable{false};
    DBError mReadError;
};

} // namespace Quarn
