#pragma once

#include "ovengine/OVImportXML.h"
#include "ovengine/OVScript.h"

namespace Quarn {

/// How an Import Records step keeps its XML source among its options: the
/// document's kind and the style sheet's kind as two small values, the
/// document's files as the step's path list (the first that exists is read),
/// the document's address or formula as calculation 1, the style sheet's as
/// calculation 2 and the style sheet's files (one a line) as calculation 3.
/// Files stay in the user-entry form the step was given them in; whoever
/// runs the step finds them (relative ones from the database's folder) and
/// works the formulas out into addresses.
namespace XMLStepSource {

/// Value sub-keys: the source is an XML one (2); the two kinds.
inline constexpr uint16_t kSourceValue = 1;
inline constexpr int32_t kXMLSource = 2;
inline constexpr uint16_t kXMLKindValue = 5;
inline constexpr uint16_t kXSLKindValue = 6;

struct Stored {
    OVXMLSourceSpec xml{OVXMLSourceSpec::kFile, {}, {}, {}};
    OVXMLSourceSpec xsl;
    /// The document's and the style sheet's file lists, CR between lines.
    unistring xmlFiles;
    unistring xslFiles;
};

inline bool Has(const ScriptStepOptions& options) {
    return options.GetValue(kSourceValue) == kXMLSource;
}

inline bool ValidKind(int32_t kind, bool styleSheet) {
    return kind >= (styleSheet ? OVXMLSourceSpec::kNone : OVXMLSourceSpec::kFile) &&
           kind <= OVXMLSourceSpec::kCalculation;
}

/// False (`stored` untouched) when the options hold no XML source, or one
/// whose kinds are out of range.
inline bool Read(const ScriptStepOptions& options, Stored& stored) {
    if (!Has(options)) return false;
    const int32_t xmlKind = options.GetValue(kXMLKindValue, OVXMLSourceSpec::kFile);
    const int32_t xslKind = options.GetValue(kXSLKindValue, OVXMLSourceSpec::kNone);
    if (!ValidKind(xmlKind, false) || !ValidKind(xslKind, true)) return false;
    const auto calc = [&options](size_t index) { return index < options.calcs.size() ? options.calcs[index] : unistring(); };
    Stored read;
    read.xml.kind = int16_t(xmlKind);
    read.xsl.kind = int16_t(xslKind);
    (xmlKind == OVXMLSourceSpec::kCalculation ? read.xml.formula : read.xml.http) = calc(0);
    (xslKind == OVXMLSourceSpec::kCalculation ? read.xsl.formula : read.xsl.http) = calc(1);
    read.xslFiles = calc(2);
    read.xmlFiles = options.paths;
    stored = std::move(read);
    return true;
}

inline void Write(const Stored& stored, ScriptStepOptions& options) {
    options.calcs.resize(3);
    options.calcs[0] = stored.xml.kind == OVXMLSourceSpec::kCalculation ? stored.xml.formula : stored.xml.http;
    options.calcs[1] = stored.xsl.kind == OVXMLSourceSpec::kCalculation ? stored.xsl.formula : stored.xsl.http;
    options.calcs[2] = stored.xslFiles;
    options.paths = stored.xmlFiles;
    options.values[kSourceValue] = kXMLSource;
    options.values[kXMLKindValue] = stored.xml.kind;
    options.values[kXSLKindValue] = stored.xsl.kind;
}

} // namespace XMLStepSource
} // namespace Quarn
