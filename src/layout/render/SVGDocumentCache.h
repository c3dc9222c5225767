#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class SVGDocument;

/// The process's cache of parsed SVG documents, keyed by the Base16 text of
/// their data's checksum, with use counts and users. Documents come with the
/// SVG reader; until then the cache stays empty.
class SVGDocumentCache {
public:
    SVGDocumentCache() = default;
    ~SVGDocumentCache();
    SVGDocumentCache(const SVGDocumentCache&) = delete;
    SVGDocumentCache& operator=(const SVGDocumentCache&) = delete;

    size_t GetDocumentCount() const { return mDocuments.size(); }

private:
    std::map<std::string, std::unique_ptr<SVGDocument>> mDocuments;
    std::map<std::string, int32_t> mUseCounts;
    std::map<std::string, std::string> mUsers;
};
