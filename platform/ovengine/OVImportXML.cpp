/*
 * Hands an XML document's records to the import one by one from a copy held in memory.
 * OpenTranslator settles the source, from the path or through the SpecifyXMLSource hook, and Load
 * then fetches the document, turns it through the style sheet when the profile names one, and
 * fills mRecords with columns and records. After that GetNextRecord and RestartFile only move
 * mNext over that result, so a second pass fetches and transforms nothing again. CloseTranslator
 * empties the result.
 */
#include "ovengine/OVImportXML.h"

#include "basekit/File.h"

#include <algorithm>

namespace Quarn {

OVImportXML::OVImportXML(OVXMLImportProfile profile)
    : OVImportTranslator(OVTranslationData::FTXML), mProfile(std::move(profile)) {
    // The grammar names the columns: no row of the source is ever data.
    mFirstRowIsData = false;
}

OVImportXML::~OVImportXML() = default;

bool OVImportXML::SpecifyXMLSource(OVXMLImportProfile&, DBError& error) {
    error = DBError(DBError::kUserCancel);
    return false;
}

DBError OVImportXML::OpenTranslator(const UniversalPath& path) {
    CloseTranslator();
    if (!path.IsEmpty()) {
        mProfile.XML().kind = OVXMLSourceSpec::kFile;
        mProfile.XML().file = path;
    } else {
        DBError error;
        if (!SpecifyXMLSource(mProfile, error)) return error.IsError() ? error : DBError(DBError::kUserCancel);
    }
    mSource = mProfile.XML().kind == OVXMLSourceSpec::kFile ? mProfile.XML().file : UniversalPath();
    // The outcome stays in mError because RestartFile answers with it; closing after a failure
    // drops the records but keeps that error.
    mError = Load();
    if (mError.IsError()) CloseTranslator();
    return mError;
}

DBError OVImportXML::Load() {
    std::string document;
    if (DBError error = OVXMLSource::Read(mProfile.XML(), document); error.IsError()) return error;
    const OVXMLSourceSpec& xsl = mProfile.XSL();
    if (xsl.kind != OVXMLSourceSpec::kNone) {
        OVXMLSourceSpec sheet = xsl;
        if (sheet.kind == OVXMLSourceSpec::kFile) {
            // The first file of the list that exists; a list none of whose
            // files does is a missing file, not a document without style.
            sheet.file = UniversalPath();
            for (const UniversalPath& candidate : mProfile.GetXSLFileList())
                if (File::Exists(candidate)) {
                    sheet.file = candidate;
                    break;
                }
        }
        std::string styleSheet;
        if (DBError error = OVXMLSource::Read(sheet, styleSheet); error.IsError()) return error;
        std::string transformed;
        if (DBError error = OVXMLSource::Transform(document, styleSheet, transformed); error.IsError()) return error;
        document = std::move(transformed);
    }
    if (DBError error = mRecords.Read(document); error.IsError()) return error;
    mColumnCount = int32_t(mRecords.columns.size());
    mHeaderNames.clear();
    mRepetitions.clear();
    for (const OVXMLRecords::Column& column : mRecords.columns) {
        mHeaderNames.push_back(column.name.substr(0, kMaxHeaderNameLength));
        mRepetitions.push_back(column.repetitions);
    }
    mRecordCount = int64_t(mRecords.records.size());
    mNext = 0;
    return DBError();
}

void OVImportXML::CloseTranslator() {
    mRecords = {};
    mNext = 0;
}

DBError OVImportXML::RestartFile(bool) {
    mNext = 0;
    mRecordsSinceRestart = 0;
    return mError;
}

OVImportTranslator::Next OVImportXML::GetNextRecord(DelimitedRow& record) {
    if (mNext >= mRecords.records.size()) return Next::kEnd;
    record.line = int64_t(mNext + 1);
    // Copied rather than moved: a restart hands out the same records again, and the cutting below
    // must not shorten the kept ones.
    record.values = mRecords.records[mNext++];
    record.cut.clear();
    for (size_t c = 0; c < record.values.size(); ++c)
        for (size_t r = 0; r < record.values[c].size(); ++r) {
            unistring& value = record.values[c][r];
            if (value.size() <= DBData::kMaxTextLength) continue;
            // The position is column then repetition, and the size noted is the one before the
            // cut, so it must be taken before the resize.
            record.cut.push_back({c, r, int64_t(value.size())});
            value.resize(DBData::kMaxTextLength);
        }
    ++mRecordsSinceRestart;
    return Next::kRecord;
}

unistring OVImportXML::GetDataSourceName() const {
    if (mProfile.XML().kind == OVXMLSourceSpec::kHTTP) return mProfile.XML().http;
    return mProfile.XML().file.GetName();
}

unistring OVImportXML::GetDataSourceBaseName() const {
    if (mProfile.XML().kind != OVXMLSourceSpec::kHTTP) return mProfile.XML().file.GetBaseName();
    // An address's last path segment without its query and extension names a
    // table made from it.
    unistring name = mProfile.XML().http;
    // When neither mark is found both searches give npos, the largest value, and the whole address
    // is kept.
    name = name.substr(0, std::min(name.find(u'?'), name.find(u'#')));
    const size_t slash = name.rfind(u'/');
    if (slash != unistring::npos && slash + 1 < name.size() && name.find(u"//") + 1 != slash) name = name.substr(slash + 1);
    else name.clear();
    // A dot in first place is no extension: cutting there would leave an empty name.
    if (const size_t dot = name.rfind(u'.'); dot != unistring::npos && dot > 0) name.resize(dot);
    return name.empty() ? unistring(u"XML") : name;
}

int32_t OVImportXML::GetColumnDataType(int32_t column) const {
    if (column < 0 || size_t(column) >= mRecords.columns.size()) return DBData::kTypeText;
    return mRecords.columns[size_t(column)].dataType;
}

} // namespace Quarn
