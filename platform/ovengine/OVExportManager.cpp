#include "ovengine/OVExportManager.h"

#include "basekit/Task.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/DelimitedText.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVImportManager.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"

#include <algorithm>

namespace Quarn {

std::vector<DBFieldSpec> OVExportManager::LayoutFields(const OVWindowModel& window) {
    std::vector<DBFieldSpec> fields;
    const OVLayout* layout = window.GetLayout();
    if (!layout) return fields;
    // Fields of the layout's own table occurrence: the values of a record.
    const KTSerialKey<9> alias = layout->GetTableAliasKey();
    for (const auto& object : layout->GetObjectStore()) {
        if (object->GetType() != LayoutObject::kFieldObject) continue;
        const DBFieldSpec& fieldSpec = object->GetFieldSpec();
        if (!(fieldSpec.GetTableAliasKey() == alias)) continue;
        const bool seen = std::ranges::any_of(
            fields, [&](const DBFieldSpec& other) { return other.GetFieldKey() == fieldSpec.GetFieldKey(); });
        if (!seen) fields.emplace_back(alias, fieldSpec.GetFieldKey());
    }
    return fields;
}

bool OVExportManager::AskExportFile(UniversalPath&, DataExportInfo&, int32_t, bool) {
    return false;
}

bool OVExportManager::AskExportOrder(OVWindowModel&, OVExportOptions&, QuadChar, bool, const OVLayout*, bool) {
    return false;
}

std::unique_ptr<Task> OVExportManager::CreateExportTask(int32_t taskId, uint32_t, int64_t first, int64_t second) {
    auto task = std::make_unique<Task>(taskId);
    task->SetRange(first, second);
    return task;
}

DBError OVExportManager::OpenExportedFile(const UniversalPath&) {
    return DBError(DBError::kInvalidRequest);
}

DBError OVExportManager::MailExportedFile(const UniversalPath&) {
    return DBError(DBError::kInvalidRequest);
}

DBError OVExportManager::PerformExport(OVWindowModel& window) {
    mExported = 0;
    if (!window.GetRowSet()) return DBError(DBError::kInvalidRequest);
    if (!AskExportFile(mOutputPath, mInfo, 0, false)) return DBError(DBError::kUserCancel);
    const QuadChar type = mInfo.GetForeignFileType();
    // Only the delimited text formats are written; any other is refused
    // before a file is touched.
    if (type != OVTranslationData::FTTabSep && type != OVTranslationData::FTCommaSep &&
        type != OVTranslationData::FTMerge)
        return DBError(DBError::kInvalidRequest);
    if (!AskExportOrder(window, mOptions, type, false, window.GetLayout(), false))
        return DBError(DBError::kUserCancel);
    BeginExportWait();
    const DBError result = WriteDelimited(window);
    EndExportWait();
    if (result.IsError()) return result;
    if (mInfo.openAfterExport) (void)OpenExportedFile(mOutputPath);
    if (mInfo.mailAfterExport) (void)MailExportedFile(mOutputPath);
    return result;
}

DBError OVExportManager::WriteDelimited(OVWindowModel& window) {
    OVFileUser& file = window.GetFileUser();
    DBRowSet* rows = window.GetRowSet();
    const QuadChar type = mInfo.GetForeignFileType();
    const DelimitedFormat format = type == OVTranslationData::FTTabSep  ? DelimitedFormat::kTab
                                   : type == OVTranslationData::FTMerge ? DelimitedFormat::kMerge
                                                                        : DelimitedFormat::kComma;
    struct Column {
        DBFieldSpec fieldSpec;
        int32_t repetitions;
    };
    std::vector<Column> columns;
    std::vector<unistring> names;
    for (const DBFieldSpec& fieldSpec : mOptions.GetFields()) {
        DBFieldCatalog* fields = fieldSpec.GetFieldCatalog(file);
        if (!fields) continue;
        const DBField field(*fields, fieldSpec.GetFieldKey());
        columns.push_back({fieldSpec, std::max(field.GetMaxRepetitions(), 1)});
        names.push_back(fieldSpec.GetName(file));
    }
    DelimitedTextWriter writer(format);
    if (DBError error = writer.Open(mOutputPath, OVCharacterSet::ConverterName(mOptions.GetCharacterSet()), names);
        error.IsError())
        return error;
    const uint64_t count = rows->GetRowCount();
    std::unique_ptr<Task> task = CreateExportTask(kExportTask, 0, 0, int64_t(count));
    std::vector<std::vector<unistring>> values(columns.size());
    for (uint64_t offset = 1; offset <= count; ++offset) {
        if (task) {
            task->SetCurrent(int64_t(offset - 1));
            // Stopped: nothing replaces the target.
            if (!task->Continue()) return DBError(DBError::kUserCancel);
        }
        DBCursor cursor(rows, offset);
        for (size_t c = 0; c < columns.size(); ++c) {
            std::vector<unistring>& repetitions = values[c];
            repetitions.clear();
            for (int32_t r = 1; r <= columns[c].repetitions; ++r) {
                DBFieldSpec fieldSpec = columns[c].fieldSpec;
                fieldSpec.SetRepetition(uint16_t(r));
                DBData value;
                // A value that cannot be read is written empty; containers have no text.
                if (file.GetFieldData(fieldSpec, cursor, value).IsError()) value = DBData();
                repetitions.push_back(value.GetAsText());
            }
            while (repetitions.size() > 1 && repetitions.back().empty())
                repetitions.pop_back();
        }
        if (DBError error = writer.WriteRow(values); error.IsError()) return error;
        ++mExported;
    }
    if (task) task->SetCurrent(int64_t(count));
    task.reset();
    return writer.Commit();
}

} // namespace Quarn
