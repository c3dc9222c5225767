#pragma once

#include "ovengine/OVImportManager.h"
#include "ovengine/OVXMLRecords.h"
#include "ovengine/OVXMLSource.h"

#include <vector>

namespace Quarn {

/// Where an XML import reads its document, and the style sheet (if any)
/// that turns a foreign document into the records grammar first.
class OVXMLImportProfile {
public:
    OVXMLSourceSpec& XML() { return mXML; }
    const OVXMLSourceSpec& XML() const { return mXML; }
    /// The style sheet: its kind, address and formula; its files are a list
    /// of which the first that exists is read.
    OVXMLSourceSpec& XSL() { return mXSL; }
    const OVXMLSourceSpec& XSL() const { return mXSL; }
    const std::vector<UniversalPath>& GetXSLFileList() const { return mXSLFiles; }
    void SetXSLFileList(std::vector<UniversalPath> files) { mXSLFiles = std::move(files); }

private:
    OVXMLSourceSpec mXML{OVXMLSourceSpec::kFile, {}, {}, {}};
    OVXMLSourceSpec mXSL;
    std::vector<UniversalPath> mXSLFiles;
};

/// Imports the records of an XML document in the program's grammar, or of
/// any XML document through a style sheet that writes that grammar. The
/// document is read whole when the translator opens: a malformed document,
/// a failing style sheet or an address that cannot be fetched ends the open
/// with its error, before any record is read.
class OVImportXML : public OVImportTranslator {
public:
    explicit OVImportXML(OVXMLImportProfile profile = {});
    ~OVImportXML() override;

    /// A path names the document (the profile's style sheet still applies);
    /// an empty path asks for the sources through SpecifyXMLSource.
    DBError OpenTranslator(const UniversalPath& path) override;
    void CloseTranslator() override;
    DBError RestartFile(bool) override;
    Next GetNextRecord(DelimitedRow& record) override;
    unistring GetDataSourceName() const override;
    unistring GetDataSourceBaseName() const override;
    int32_t GetColumnDataType(int32_t column) const override;
    /// 1: progress counts records.
    int32_t GetProgressType() const override { return 1; }
    /// The grammar states each column's repetitions.
    DBError LearnRepetitions() override { return {}; }

    OVXMLImportProfile& GetProfile() { return mProfile; }

    /// What the program's subclass asks the user: the document's and the
    /// style sheet's sources, stored in the profile; true on OK. The engine
    /// alone asks nobody and answers none.
    virtual bool SpecifyXMLSource(OVXMLImportProfile& profile, DBError& error);

private:
    DBError Load();

    OVXMLImportProfile mProfile;
    OVXMLRecords mRecords;
    size_t mNext{0};
};

} // namespace Quarn
