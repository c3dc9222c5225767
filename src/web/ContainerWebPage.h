#pragma once

#include "basekit/Coord.h"
#include "basekit/PictureHeader.h"
#include "basekit/QuadChar.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quarn {
class DBBinaryData;
class DBData;
} // namespace Quarn

/// The page a container shown interactively loads: a "data:," address
/// holding a whole HTML page that shows the picture, plays the sound or
/// movie, shows the text, or shows the file's icon with its name. What the
/// page shows is written to the shared cache folder first and referred to by
/// file address; the instance remembers what it showed, so that building the
/// page again for an unchanged record does not touch the disk.
namespace ContainerWebPage {

/// A thumbnail being made in the background: the page shows the "deferred" icon.
inline constexpr Quarn::QuadChar kType_DEFER{"DEFR"};

// Errors.
/// No icon for the kind of file.
inline constexpr int32_t kNoIcon = 5;
/// The cache folder cannot take the file.
inline constexpr int32_t kCacheRefused = 10;
/// Nothing to make a thumbnail of.
inline constexpr int32_t kNoThumbnail = 734;
/// No cache file after the copy.
inline constexpr int32_t kNoCacheEntry = -1;
/// A thumbnail being made in the background (the page shows "deferred").
inline constexpr int32_t kThumbnailDeferred = 7100;
/// Pictures of more pixels than this are made small in the background.
inline constexpr int64_t kDeferredThumbnailPixels = 1'000'000;

/// What the page is built for, as the object's view measures it.
struct ViewFacts {
    /// The content box (logical pixels); empty gives the empty page.
    Quarn::CoordRect content;
    /// The view's width less its style's content offsets, before scaling.
    double contentWidth{0};
    /// The display's scale over 96 DPI.
    double screenScale{1};
    /// The object's graphic format word (scaling mode and alignment bits).
    uint16_t graphicFormat{0};
    /// Less than 64 points high: small icons in a row with the caption.
    bool smallView{false};
    /// The side of a file icon's square and of the icon in a larger view.
    int32_t iconExtent{32};
    int32_t iconSize{32};
    /// The height of one line of the object's text.
    int32_t textLineHeight{14};
    /// The CSS colour behind the page.
    std::string backgroundColor{"rgba(255,255,255,0)"};
    /// The object's font and colour as CSS declarations.
    std::string textCss;
    /// The object's tooltip for the record; empty: none.
    Quarn::unistring tooltip;
    /// Shown as text for an empty value; empty: none.
    Quarn::unistring placeholder;
    /// Movies and sounds start by themselves (the object's flag, in browse
    /// mode, on the first build of the layout).
    bool autoStart{false};
    /// The database file's folder, that references are resolved from.
    Quarn::UniversalPath databaseFolder;
    /// The bytes of a built-in icon ("sound", "deferred") in the variant that
    /// suits the view; empty when there is none.
    std::function<std::vector<uint8_t>(const std::string& name)> namedIcon;
};

/// What the page tells its instance.
struct Attributes {
    bool fileNotFound{false}; ///< a referenced file is gone
    bool interactive{false};  ///< played or shown by the browser itself
    bool pdf{false};          ///< the content is a PDF
    /// Its thumbnail is being made in the background: the page is to be
    /// built again once IsThumbnailPending says it is done.
    bool thumbnailPending{false};
};

/// Whether thumbnails are still being made in the background.
bool IsThumbnailPending();

/// What an instance shows from the cache: the name the bytes were written
/// under, their address and the type shown.
struct CacheItem {
    std::string key;
    std::string address;
    Quarn::QuadChar type;
};

/// The page for the value; with a previous page, that page with only its
/// background style renewed (interactive content keeps it whole).
Quarn::unistring BuildContainerWebPage(const ViewFacts& view, const Quarn::DBData& value,
                                       const Quarn::unistring& previous, CacheItem& item, Attributes& attributes);
Quarn::unistring BuildEmptyContainerPage(const ViewFacts& view);
/// "<style>body {background-color:...;}</style>".
std::string GetContainerBackgroundStyle(const ViewFacts& view);
/// A colour as CSS ("rgba(r,g,b,a)"), from channels of 0 to 1: no "#",
/// which would end a "data:," page.
std::string GetCompatibleCSS(double red, double green, double blue, double alpha);
/// The object's font and text colour as CSS declarations. The family keeps
/// only what can stand inside a quoted CSS name in a quoted attribute.
std::string GetContainerTextCss(double size, const Quarn::unistring& family, const std::string& color);
/// The frame as an image's width, height and absolute position.
std::string GetPicturePlacementAttributes(const Quarn::CoordRect& frame);

/// The desktop's icon for files of the extension, written once for every
/// container of that kind of file.
Quarn::DBError WriteFileIconToCache(const ViewFacts& view, const std::string& extension, std::string& address);
/// A built-in icon (ViewFacts::namedIcon), written under its name.
Quarn::DBError WriteNamedIconToCache(const ViewFacts& view, const std::string& name, std::string& address);
/// The container's stored file, under its own (reduced) name.
Quarn::DBError WriteContainerStreamToCache(CacheItem& item, const Quarn::DBBinaryData& data, std::string& address);
/// The picture at the requested size in device pixels: its own stream when
/// it has that size and stands upright, or is animated; else a PNG made to
/// the size. `type` becomes the type shown. A large picture's PNG is made in
/// the background: kThumbnailDeferred until it is written.
Quarn::DBError WriteThumbnailToCache(CacheItem& item, const Quarn::DBBinaryData& data,
                                     Quarn::PictureHeader::Dimensions requested, Quarn::QuadChar& type,
                                     std::string& address);

} // namespace ContainerWebPage
