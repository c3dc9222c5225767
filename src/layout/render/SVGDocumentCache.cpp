/*
 * Parses SVG pictures, keeps the parsed documents for as long as some file uses them, and turns
 * documents and style gradients into what the drawing code takes. Acquire finds a picture by key
 * and bytes, parses it on a miss and notes it in the calling file's list; ReleaseUser walks that
 * list to count the pictures down. Both sides share plain pointers to entries, which hold because
 * the entries sit in std::list and do not move when others come or go.
 */
#include "layout/render/SVGDocumentCache.h"

#include "basekit/QuadChar.h"
#include "dbcore/DBData.h"
#include "layout/render/boxes/StyleConverter.h"
#include "layout/render/svg/SVGParser.h"
#include "viewkit/RasterGraphics.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

SVGDocumentCache::~SVGDocumentCache() = default;

SVGDocumentCache& GetSVGDocumentCache() {
    // Never destroyed: files closing while the program exits still release into it.
    static SVGDocumentCache* const cache = new SVGDocumentCache;
    return *cache;
}

// The three bytes of "abc" give "352441C2-3"; no bytes at all give "00000000-0".
std::string SVGDocumentCache::KeyOf(const std::vector<uint8_t>& bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes lengths of at most 4 GB at a time.
    for (size_t offset = 0; offset < bytes.size();) {
        // Pieces of 1 GB fit zlib's length type, and carrying the checksum along gives the same
        // result as one pass: 2.5 GB is read as 1, 1 and 0.5.
        const size_t piece = std::min<size_t>(bytes.size() - offset, 1u << 30);
        crc = crc32(crc, bytes.data() + offset, uInt(piece));
        offset += piece;
    }
    // Eight digits, a dash, up to 20 digits of length and the end mark take 30 characters.
    char text[40];
    std::snprintf(text, sizeof text, "%08lX-%zu", static_cast<unsigned long>(crc), bytes.size());
    return text;
}

// Only pictures with the same key are compared byte by byte. The const_cast lets Acquire raise the
// count of an entry while GetUseCount can search a const cache.
SVGDocumentCache::Entry* SVGDocumentCache::Find(const std::vector<uint8_t>& bytes, const std::string& key) const {
    const auto found = mDocuments.find(key);
    if (found == mDocuments.end()) return nullptr;
    for (const Entry& entry : found->second)
        if (entry.bytes == bytes) return const_cast<Entry*>(&entry);
    return nullptr;
}

// Each call parses afresh and leaves the cache alone.
std::unique_ptr<SVGDocument> ParseSVGData(const Quarn::DBData& data) {
    if (data.GetDataType() != Quarn::DBData::kTypeContainer || data.GetContainerType() != Quarn::QuadChar::kType_SVG)
        return nullptr;
    const std::vector<uint8_t>& bytes = data.GetContainerBytes();
    if (bytes.empty()) return nullptr;
    return SVGParser(std::string(bytes.begin(), bytes.end())).Parse();
}

std::shared_ptr<const SVGDocument> SVGDocumentCache::Acquire(const Quarn::DBData& data, User user) {
    // Checked before the checksum, so data of other kinds is not read through.
    if (data.GetDataType() != Quarn::DBData::kTypeContainer || data.GetContainerType() != Quarn::QuadChar::kType_SVG)
        return nullptr;
    const std::vector<uint8_t>& bytes = data.GetContainerBytes();
    const std::string key = KeyOf(bytes);
    Entry* entry = Find(bytes, key);
    if (!entry) {
        // Failed parses count too, and since they are not recorded, the same bytes are parsed
        // again at the next call.
        ++mParses;
        std::unique_ptr<SVGDocument> parsed = ParseSVGData(data);
        if (!parsed) return nullptr;
        // The entry is added only after a successful parse, so a failure leaves no empty list
        // under the key.
        entry = &mDocuments[key].emplace_back();
        entry->bytes = bytes;
        entry->document = std::move(parsed);
    }
    // The file's list and the use count have to change together: ReleaseUser takes one off for
    // each listed entry. A file that acquires the same picture five times is listed once and
    // counts once.
    auto& list = mUsers[user];
    const bool listed = std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.second == entry; });
    if (!listed) {
        list.emplace_back(key, entry);
        ++entry->useCount;
    }
    return entry->document;
}

void SVGDocumentCache::ReleaseUser(User user) {
    const auto found = mUsers.find(user);
    if (found == mUsers.end()) return;
    // The file's list goes with it, so no picture is counted down twice.
    const auto list = std::move(found->second);
    mUsers.erase(found);
    for (const auto& [key, entry] : list) {
        auto documents = mDocuments.find(key);
        if (documents == mDocuments.end()) continue;
        auto& entries = documents->second;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            // The key alone is not enough here, as different pictures may share it; the address
            // tells which entry was meant.
            if (&*it != entry) continue;
            // With two files using a picture, the first release takes the count from 2 to 1 and
            // the second removes the entry. Erasing invalidates the iterator, so the loop must be
            // left right after.
            if (--it->useCount <= 0) entries.erase(it);
            break;
        }
        if (entries.empty()) mDocuments.erase(documents);
    }
}

size_t SVGDocumentCache::GetDocumentCount() const {
    size_t count = 0;
    // Counts the entries, not the keys, because one key can hold several pictures.
    for (const auto& [key, entries] : mDocuments) count += entries.size();
    return count;
}

int32_t SVGDocumentCache::GetUseCount(const Quarn::DBData& data) const {
    const Entry* entry = Find(data.GetContainerBytes(), KeyOf(data.GetContainerBytes()));
    return entry ? entry->useCount : 0;
}

IImage::Ptr RenderSVGToImage(const SVGDocument& document, Quarn::CoordSize size, const SVGFillPaint* paint) {
    // One empty side is enough to drop the whole size asked for: 100 x 0 uses the document's own
    // width and height.
    if (size.width <= 0 || size.height <= 0) {
        size = document.GetIntrinsicSize();
        if (size.width <= 0 || size.height <= 0) return IImage::CreateWithSize(1, 1);
    }
    // The image is rounded up to whole pixels but the drawing is not stretched: 10.2 x 20 is drawn
    // at that size into an image of 11 x 20.
    const int width = int(std::ceil(size.width)), height = int(std::ceil(size.height));
    IImage::Ptr image = IImage::CreateWithSize(width, height);
    if (!image) return nullptr;
    RasterGraphics graphics(image.get());
    document.DrawInRect(&graphics, {0, 0, size.width, size.height}, paint);
    return image;
}

std::unique_ptr<SVGLinearGradient> CreateSVGGradientFromStyle(const Quarn::OVStyle::Gradient* gradient) {
    if (!gradient || gradient->type != Quarn::OVStyle::kLinearGradient) return nullptr;
    auto result = std::make_unique<SVGLinearGradient>();
    // A start of 50 percent becomes 0.5. The stops' offsets are passed on without this division.
    result->x1 = gradient->startX.value / 100;
    result->y1 = gradient->startY.value / 100;
    result->x2 = gradient->endX.value / 100;
    result->y2 = gradient->endY.value / 100;
    for (const Quarn::OVStyle::GradientStop& stop : gradient->stops) {
        auto svgStop = std::make_unique<SVGGradientStop>();
        svgStop->offset = stop.offset;
        svgStop->color = StyleConverter::ToColor(stop.color);
        // The gradient keeps each stop twice, as a plain pointer in stops and as its owner in
        // ownStops. The pointer must be taken before the move empties svgStop.
        result->stops.push_back(svgStop.get());
        result->ownStops.push_back(std::move(svgStop));
    }
    return result;
}
