#pragma once

#include "basekit/Coord.h"
#include "viewkit/IImage.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ovengine/OVStyle.h"

class SVGDocument;
class SVGLinearGradient;
struct SVGFillPaint;
namespace Quarn {
class DBData;
class OVFileUser;
} // namespace Quarn

/// The process's parsed SVG pictures, shared by every box of every window
/// that shows the same picture. A picture is found by the checksum and length
/// of its bytes and then by the bytes themselves, so two pictures never share
/// a document by a checksum collision. Each open file counts once for each
/// picture it uses; when the file is released, pictures no other file uses
/// leave the cache. Boxes hold the documents by counted references, so a
/// document a box still draws stays alive after the cache let it go.
class SVGDocumentCache {
public:
    /// The file a picture's data belongs to.
    using User = const Quarn::OVFileUser*;

    SVGDocumentCache() = default;
    ~SVGDocumentCache();
    SVGDocumentCache(const SVGDocumentCache&) = delete;
    SVGDocumentCache& operator=(const SVGDocumentCache&) = delete;

    /// The parsed document of the data's SVG picture, or null when the data
    /// holds none or it does not parse (nothing is recorded then).
    std::shared_ptr<const SVGDocument> Acquire(const Quarn::DBData& data, User user);
    /// The file closes: each picture it used counts one user less.
    void ReleaseUser(User user);

    size_t GetDocumentCount() const;
    /// How many files use the picture of the data; 0 when it is not cached.
    int32_t GetUseCount(const Quarn::DBData& data) const;
    /// How many times a picture was parsed since the cache was made.
    int64_t GetParseCount() const { return mParses; }

    /// The checksum of the bytes as Base16 text, then their length.
    static std::string KeyOf(const std::vector<uint8_t>& bytes);

private:
    struct Entry {
        std::vector<uint8_t> bytes;
        std::shared_ptr<const SVGDocument> document;
        int32_t useCount{0};
    };
    Entry* Find(const std::vector<uint8_t>& bytes, const std::string& key) const;

    std::map<std::string, std::list<Entry>> mDocuments;
    std::map<User, std::vector<std::pair<std::string, const Entry*>>> mUsers;
    int64_t mParses{0};
};

/// The process-wide cache.
SVGDocumentCache& GetSVGDocumentCache();
/// A new document from the data's SVG picture, or null.
std::unique_ptr<SVGDocument> ParseSVGData(const Quarn::DBData& data);
/// The document drawn into a new image of the size (its own size when the
/// size is empty; 1 x 1 with nothing drawn when it has none), in the paint
/// for elements that take the caller's colour.
IImage::Ptr RenderSVGToImage(const SVGDocument& document, Quarn::CoordSize size, const SVGFillPaint* paint);

/// The style's gradient as an SVG gradient in bounding-box units (the style
/// gives percentages); null for none or a radial one.
std::unique_ptr<SVGLinearGradient> CreateSVGGradientFromStyle(const Quarn::OVStyle::Gradient* gradient);
