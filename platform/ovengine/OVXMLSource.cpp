#include "ovengine/OVXMLSource.h"

#include "netkit/UrlFetch.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <fstream>
#include <memory>

namespace Quarn {

namespace {

// libxml2 and libxslt print their complaints unless told otherwise; the
// caller reports a failure with its own error.
void Quiet(void*, const char*, ...) {}

/// Everything a style sheet could reach beyond its input is forbidden: other
/// files and addresses to read (document(), xsl:import, xsl:include), files
/// and folders to write, the network either way. The default preferences
/// guard the style sheet's own loading, a context's its transformation.
xsltSecurityPrefsPtr ForbiddingPrefs() {
    static xsltSecurityPrefsPtr prefs = [] {
        xmlInitParser();
        xsltSecurityPrefsPtr made = xsltNewSecurityPrefs();
        for (xsltSecurityOption option : {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                          XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
            xsltSetSecurityPrefs(made, option, xsltSecurityForbid);
        xsltSetDefaultSecurityPrefs(made);
        xmlSetGenericErrorFunc(nullptr, Quiet);
        xsltSetGenericErrorFunc(nullptr, Quiet);
        return made;
    }();
    return prefs;
}

struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Called where a document type declaration begins, before any of its
// declarations is read: the parse ends there.
void StopAtDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

/// A document as libxml2 reads it for a transformation: no network, no
/// entities substituted, no external subset loaded; one declaring a document
/// type is refused outright (its declarations never read), as the program's
/// own reader refuses it.
DocPtr ReadDocument(const std::string& bytes) {
    if (bytes.size() > OVXMLSource::kMaxBytes) return nullptr;
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(
        xmlCreateMemoryParserCtxt(bytes.data(), int(bytes.size())), xmlFreeParserCtxt);
    if (!context) return nullptr;
    (void)xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    context->sax->internalSubset = StopAtDocumentType;
    (void)xmlParseDocument(context.get());
    DocPtr doc(context->myDoc);
    context->myDoc = nullptr;
    if (!doc || !context->wellFormed || doc->intSubset || doc->extSubset) return nullptr;
    return doc;
}

} // namespace

DBError OVXMLSource::Read(const OVXMLSourceSpec& source, std::string& bytes) {
    if (source.kind == OVXMLSourceSpec::kFile) return ReadFile(source.file, bytes);
    if (source.kind == OVXMLSourceSpec::kHTTP) return FetchHTTP(source.http, bytes);
    return DBError(DBError::kInvalidRequest);
}

DBError OVXMLSource::ReadFile(const UniversalPath& path, std::string& bytes) {
    bytes.clear();
    std::ifstream in(path.GetPlatformFormat(), std::ios::binary);
    if (path.IsEmpty() || !in) return DBError(DBError::kFileNotFound);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return DBError(DBError::kFileNotFound);
    if (uint64_t(size) > kMaxBytes) return DBError(OVXMLError::kTooLarge);
    in.seekg(0);
    bytes.resize(size_t(size));
    if (!in.read(bytes.data(), size)) {
        bytes.clear();
        return DBError(DBError::kFileNotFound);
    }
    return DBError();
}

DBError OVXMLSource::FetchHTTP(const unistring& address, std::string& bytes) {
    bytes.clear();
    Net::FetchResult fetched = Net::FetchURL(address.ToUTF8(), {int32_t(kTimeoutSeconds), kMaxBytes});
    if (fetched.error == Net::FetchError::kNone) {
        bytes = std::move(fetched.body);
        return DBError();
    }
    return DBError(fetched.error == Net::FetchError::kTooLarge ? OVXMLError::kTooLarge : OVXMLError::kUnreachable);
}

DBError OVXMLSource::Transform(const std::string& document, const std::string& styleSheet, std::string& output) {
    output.clear();
    xsltSecurityPrefsPtr prefs = ForbiddingPrefs();
    DocPtr input = ReadDocument(document);
    if (!input) return DBError(OVXMLError::kMalformed);
    DocPtr sheetDoc = ReadDocument(styleSheet);
    if (!sheetDoc) return DBError(OVXMLError::kStyleSheetFailed);
    xsltStylesheetPtr sheet = xsltParseStylesheetDoc(sheetDoc.get());
    if (!sheet) return DBError(OVXMLError::kStyleSheetFailed);
    // The style sheet owns its document from here.
    (void)sheetDoc.release();
    std::unique_ptr<xsltStylesheet, void (*)(xsltStylesheetPtr)> sheetOwner(sheet, xsltFreeStylesheet);
    if (sheet->errors > 0) return DBError(OVXMLError::kStyleSheetFailed);
    std::unique_ptr<xsltTransformContext, void (*)(xsltTransformContextPtr)> context(
        xsltNewTransformContext(sheet, input.get()), xsltFreeTransformContext);
    if (!context || xsltSetCtxtSecurityPrefs(prefs, context.get()) != 0) return DBError(DBError::kOutOfMemory);
    DocPtr result(xsltApplyStylesheetUser(sheet, input.get(), nullptr, nullptr, nullptr, context.get()));
    // A terminating message or a forbidden access stops the transformation.
    if (!result || context->state != XSLT_STATE_OK) return DBError(OVXMLError::kStyleSheetFailed);
    xmlChar* text = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&text, &length, result.get(), sheet) != 0) return DBError(OVXMLError::kStyleSheetFailed);
    if (text) {
        output.assign(reinterpret_cast<const char*>(text), size_t(length));
        xmlFree(text);
    }
    return DBError();
}

} // namespace Quarn
