#pragma once

#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarn {

/// The errors of XML imports and exports.
struct OVXMLError {
    enum : int32_t {
        /// The document is not well-formed XML, or declares a document type.
        kMalformed = 740,
        /// Well-formed, but not in the records grammar.
        kNotInGrammar = 741,
        /// The style sheet could not be read as one, or failed on the document.
        kStyleSheetFailed = 742,
        /// An HTTP address that could not be fetched, or is not http/https.
        kUnreachable = 743,
        /// A source over the size limit.
        kTooLarge = 744,
    };
};

/// Where an XML document or a style sheet comes from. Kinds: 0 none (style
/// sheets only), 1 a file, 2 an HTTP address, 3 a calculation (its result
/// is an HTTP address, evaluated by whoever runs the import or export).
struct OVXMLSourceSpec {
    enum : int16_t { kNone = 0, kFile = 1, kHTTP = 2, kCalculation = 3 };
    int16_t kind{kNone};
    UniversalPath file;
    unistring http;
    unistring formula;
};

/// Fetching and transforming the documents of XML imports and exports.
class OVXMLSource {
public:
    /// The most bytes a document or a style sheet may have.
    static constexpr size_t kMaxBytes = 64 * 1024 * 1024;
    /// Seconds an HTTP request may take in all.
    static constexpr long kTimeoutSeconds = 60;

    /// The bytes of a file or an HTTP address (other kinds are refused).
    static DBError Read(const OVXMLSourceSpec& source, std::string& bytes);
    static DBError ReadFile(const UniversalPath& path, std::string& bytes);
    /// GET over http or https only, redirects kept to those two, with the
    /// time and size limits above. Any failure is kUnreachable (kTooLarge
    /// for a reply over the limit).
    static DBError FetchHTTP(const unistring& address, std::string& bytes);

    /// Applies the style sheet to the document and gives its output. Both
    /// are outside input: a document type declaration is refused in either,
    /// nothing is fetched for them, and the style sheet may neither read
    /// other documents (document(), imports, includes) nor write or create
    /// files, nor reach the network.
    static DBError Transform(const std::string& document, const std::string& styleSheet, std::string& output);
};

} // namespace Quarn
