/*
 * Keeps one language number in a record under the main file's root and compares it with the
 * system's language. Reading falls back to Locale::kDefault when the file, the record or a valid
 * number is lacking, while writing refuses such input with kInvalidRequest.
 */
#include "ovengine/FileFormats.h"

#include "dbcore/DBFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/NodeRecord.h"
#include "ovengine/OVFileUser.h"

namespace Quarn {

namespace {

const KTKey<255> kFormatsEntry = KTAbstractKey::Concat(KProfileExtended, KFormat);
// Language numbers are 16-bit.
constexpr int32_t kLastLanguage = 0xFFFF;

} // namespace

Locale::Type GetFileFormatsLocale(const OVFileUser& file) {
    DBFile* main = file.GetMainFile();
    KTPosition root;
    NodeRecordReader reader;
    // The order matters: the root must be anchored before the record is read from it.
    if (!main || root.SetAnchorToRoot(*main).IsError() || !reader.ReadFrom(root, kFormatsEntry))
        return Locale::kDefault;
    int32_t type = 0;
    reader.Stream().Get(type);
    // A language number out of range is no language: the system's formats serve.
    if (!reader.IsGood() || type < 0 || type > kLastLanguage) return Locale::kDefault;
    return static_cast<Locale::Type>(type);
}

DBError SetFileFormatsLocale(OVFileUser& file, Locale::Type type) {
    DBFile* main = file.GetMainFile();
    if (!main || type < 0 || type > kLastLanguage) return DBError(DBError::kInvalidRequest);
    NodeRecordWriter writer;
    // Written as an int32_t because GetFileFormatsLocale reads that width back; the two must
    // change together.
    writer.Stream().Put(static_cast<int32_t>(type));
    KTPosition root = main->GetRootPosition();
    return writer.PutAt(root, kFormatsEntry);
}

bool HasForeignFormat(const OVFileUser& file) {
    const Locale::Type formats = GetFileFormatsLocale(file);
    // A file that names no language takes the system's formats, so kDefault is not foreign.
    return formats != Locale::kDefault && formats != Locale::GetSystemLocale().GetType();
}

} // namespace Quarn
