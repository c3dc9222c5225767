/*
 * Builds the HTML page, as a "data:" address, that shows a container's value in a browser control:
 * a picture, a player, text, or an icon with a caption. BuildContainerWebPage decides the type,
 * has the cache functions write the bytes to disk, and passes the resulting address to
 * ComposeContainerPage, which only writes markup. The caller's CacheItem remembers the last file
 * written, so that building the page again skips that work. Thumbnails of large pictures are made
 * on a worker thread; the page is then built a second time once the file exists.
 */
#include "web/ContainerWebPage.h"

#include "basekit/StreamTypes.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFileThumbnails.h"
#include "dbcore/DBResource.h"
#include "headless/Clock.h"
#include "ovengine/ApplyFormat.h"
#include "viewkit/IGraphics.h"
#include "viewkit/PictureCodecs.h"
#include "viewkit/RasterGraphics.h"
#include "web/ContainerDataAccessor.h"
#include "web/ContainerWebCache.h"
#include "webkit/FileTypeIcons.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace ContainerWebPage {

using Quarn::CoordRect;
using Quarn::DBBinaryData;
using Quarn::DBError;
using Quarn::QuadChar;
using Quarn::unistring;
namespace StreamTypes = Quarn::StreamTypes;

namespace {

constexpr int32_t kTextGroup = 129;
constexpr int32_t kFileNotFoundText = 1213, kMissingFileText = 1215, kUnreadableFileText = 1216,
                  kUnavailableFileText = 1217;
/// Errors that name why the stored file cannot be shown.
constexpr int32_t kFileMissingError = 10, kReferenceMissingError = 20405, kUnavailableError = 809,
                  kUnreadableError = 824;
constexpr int32_t kDeferred = DBBinaryData::kDataNotYetAvailable;

constexpr const char* kPageStart =
    "data:,<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";

// Escapes first and converts afterwards; the result is UTF-8, as the meta tag in kPageStart
// declares.
std::string Escaped(const unistring& text) {
    return ContainerWebCache::CleanupForHTML(text).ToUTF8();
}

/// Escaped, with each line end a line break of the page.
std::string EscapedLines(const unistring& text) {
    std::string out;
    // Escaping comes before the tags are added, or they would be escaped too: "a", CR, "<b"
    // becomes "a<br/>&lt;b". Going byte by byte is sound because no byte of a longer UTF-8
    // sequence equals CR.
    for (char c : Escaped(text)) {
        if (c == '\r')
            out += "<br/>";
        else
            out += c;
    }
    return out;
}

// Default stream formatting: up to six significant digits and no trailing zeros, so 2.0 gives "2"
// and 1.5 gives "1.5".
std::string Number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Cuts the fraction off rather than rounding: 199.9 gives "199".
std::string Whole(double value) {
    return std::to_string(int64_t(value));
}

/// The stored file name without its "<word>:".
unistring StoredName(const DBBinaryData& data) {
    const unistring& stored = data.GetFileName();
    // Only the first colon counts, so "image:a:b.png" gives "a:b.png".
    const size_t colon = stored.find(u':');
    return colon == unistring::npos ? stored : unistring(stored.substr(colon + 1));
}

// The part after the last dot of the last path component, without the dot. "a.tar.gz" gives "gz";
// ".profile" gives nothing, since a leading dot starts a name and not an extension.
std::string ExtensionOf(const std::string& name) {
    const std::string base = ContainerWebCache::SafeCacheName(name);
    const size_t dot = base.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : base.substr(dot + 1);
}

// Types whose stored bytes WriteThumbnailToCache may hand to the page unchanged. Pictures of other
// types are redrawn as PNG.
bool IsShownByBrowser(QuadChar type) {
    return type == QuadChar::kType_JPEG || type == QuadChar::kType_PNG || type == QuadChar::kType_GIFf ||
           type == StreamTypes::kType_BMP || type == QuadChar::kType_SVG;
}

// Pages of these types are left untouched when only the background is refreshed, so that playback
// is not restarted.
bool IsInteractiveType(QuadChar type) {
    return StreamTypes::IsVideoType(type) || StreamTypes::IsAudioType(type) || type == QuadChar::kType_PDF;
}

/// A GIF that loops its frames carries the looping block.
bool IsAnimatedGIF(const std::vector<uint8_t>& bytes) {
    // The whole file is searched for the block's identifier; the GIF's structure is not parsed.
    static constexpr std::string_view kLoop = "NETSCAPE2.0";
    return std::search(bytes.begin(), bytes.end(), kLoop.begin(), kLoop.end()) != bytes.end();
}

/// Writes bytes to a file inside the cache folder, beside and renamed.
DBError WriteCacheFile(const std::filesystem::path& target, const std::vector<uint8_t>& bytes) {
    std::error_code code;
    // Needed because a stored stream lies in a subfolder named by its checksum. The result is not
    // tested here: without the folder the stream below cannot open, and that is reported as
    // kFileIOError.
    std::filesystem::create_directories(target.parent_path(), code);
    const std::filesystem::path beside = target.string() + ".part" + std::to_string(long(getpid()));
    {
        std::ofstream out(beside, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(beside, code);
            return DBError(DBError::kFileIOError);
        }
    }
    std::filesystem::rename(beside, target, code);
    if (code) {
        std::filesystem::remove(beside, code);
        return DBError(DBError::kFileIOError);
    }
    return DBError();
}

/// Makes thumbnails of large pictures one at a time on a thread of its own,
/// so that a page shows at once (with the "deferred" icon) and is built again
/// when its thumbnail is written. A picture whose thumbnail failed is not
/// tried again in the background: it is made, or refused, at once.
class ThumbnailWorker {
public:
    static ThumbnailWorker& Shared() {
        // Constructed on first use; its destructor runs at program exit and waits for the thread.
        static ThumbnailWorker worker;
        return worker;
    }
    ~ThumbnailWorker() {
        {
            // mStopping changes under the lock so that Work cannot test it, miss the change and
            // then sleep through the wake-up. The lock must be released again before the join,
            // because a job still running needs it to finish.
            std::lock_guard<std::mutex> lock(mLock);
            mStopping = true;
            // Every queued job was announced with BeginThreadWork, so each one dropped here is
            // ended here. A job already running has left the queue and is ended by Work.
            for (size_t i = 0; i < mQueue.size(); ++i) Testing::Clock::EndThreadWork();
            mQueue.clear();
        }
        mWake.notify_all();
        if (mThread.joinable()) mThread.join();
    }
    /// Whether the file is queued or being made.
    bool IsPending(const std::string& target) {
        std::lock_guard<std::mutex> lock(mLock);
        return mPending.count(target) != 0;
    }
    bool IsAnyPending() {
        std::lock_guard<std::mutex> lock(mLock);
        return !mPending.empty();
    }
    bool HasFailed(const std::string& target) {
        std::lock_guard<std::mutex> lock(mLock);
        return mFailed.count(target) != 0;
    }
    /// Queues the job unless the file is already on its way.
    void Schedule(const std::string& target, std::function<DBError()> job) {
        {
            std::lock_guard<std::mutex> lock(mLock);
            // Test and claim are one step under the lock: of two calls for the same target only
            // the first queues a job. Nothing is accepted once the worker is stopping.
            if (mStopping || !mPending.insert(target).second) return;
            // The program's clock waits for the thumbnail as a user would.
            Testing::Clock::BeginThreadWork();
            mQueue.emplace_back(target, std::move(job));
            // The thread starts with the first job, so a program that shows no large picture has
            // none. It blocks on mLock until this block ends.
            if (!mThread.joinable()) mThread = std::thread([this] { Work(); });
        }
        mWake.notify_one();
    }

private:
    // Runs on the worker's thread. The lock is held throughout, except while waiting and while a
    // job runs.
    void Work() {
        std::unique_lock<std::mutex> lock(mLock);
        while (true) {
            // The condition is tested before sleeping, so a job queued before the thread got here
            // is not missed, and a spurious wake-up goes back to sleep.
            mWake.wait(lock, [this] { return mStopping || !mQueue.empty(); });
            if (mStopping) return;
            auto [target, job] = std::move(mQueue.front());
            mQueue.pop_front();
            // Decoding can take long; with the lock released, pages can still ask about pending
            // thumbnails and queue more.
            lock.unlock();
            const bool failed = job().IsError();
            lock.lock();
            // The failure is recorded before the target stops being pending, under the same lock.
            // A page that no longer finds it pending therefore sees either the finished file or
            // the failure, and does not queue it again.
            if (failed) mFailed.insert(target);
            mPending.erase(target);
            Testing::Clock::EndThreadWork();
        }
    }

    // Guards the queue, both sets and mStopping. mThread is also started under it.
    std::mutex mLock;
    std::condition_variable mWake;
    std::deque<std::pair<std::string, std::function<DBError()>>> mQueue;
    // mPending covers the queued targets and the one being made, which is no longer in mQueue.
    // Entries in mFailed stay for the life of the process.
    std::set<std::string> mPending, mFailed;
    bool mStopping{false};
    std::thread mThread;
};

/// The picture decoded as it is meant to be seen (a photo's orientation
/// applied), drawn to the size and written as PNG.
DBError MakeThumbnailFile(const std::vector<uint8_t>& bytes, QuadChar type,
                          Quarn::PictureHeader::Dimensions requested, const std::filesystem::path& target);

// Empty when the shared cache path has no platform form; both callers turn that into
// kCacheRefused.
std::filesystem::path CacheFolder() {
    return std::filesystem::path(DBBinaryData::GetSharedCachePath().GetPlatformFormat());
}

// Writes everything up to and including the opening body tag. The caller adds the content and
// closes body and html itself.
std::string PageHead(const ViewFacts& view) {
    std::string page = kPageStart;
    page += GetContainerBackgroundStyle(view);
    page += "</head><body";
    if (!view.tooltip.empty()) page += " title=\"" + Escaped(view.tooltip) + "\" ";
    page += " style=\"border:0; margin:0; padding:0; overflow: hidden;";
    page += "transform: scale(";
    page += Number(view.screenScale);
    page += ");";
    page += " \">";
    return page;
}

const char* HorizontalAlign(uint16_t format) {
    namespace F = Quarn::ApplyFormat;
    // Right is tested before left, so it wins if both bits are set; with neither bit the result is
    // centered.
    return (format & F::kAlignRight) ? "right" : (format & F::kAlignLeft) ? "left" : "center";
}

// Chooses the page by type, and the first matching branch wins, so the order matters: the last one
// also takes any value with a single stream. The source is a file's address for players, pictures
// and icons, but the text itself for kType_TEXT.
std::string ComposeContainerPage(const ViewFacts& view, const DBBinaryData& data, QuadChar type, const CoordRect& frame,
                                 const unistring& source, const unistring& caption) {
    namespace F = Quarn::ApplyFormat;
    const uint16_t format = view.graphicFormat;
    const std::string escapedSource = EscapedLines(source);
    const std::string escapedCaption = Escaped(caption);
    const std::string A = HorizontalAlign(format);
    const std::string V = (format & F::kAlignTop) ? "top" : (format & F::kAlignBottom) ? "bottom" : "center";
    const std::string W = Whole(view.contentWidth * view.screenScale);
    // Put into style attributes without escaping, so it must hold no double quote.
    // GetContainerTextCss encloses the font family in single quotes, which fit inside such an
    // attribute.
    const std::string css = view.textCss;

    if (StreamTypes::IsVideoType(type) || StreamTypes::IsAudioType(type)) {
        // The browser plays it itself; the viewer stops it by pausing "Player".
        const char* tag = StreamTypes::IsVideoType(type) ? "video" : "audio";
        std::string page = PageHead(view);
        page += std::string("<") + tag + " id=\"Player\" ";
        page += "width=\"100%\" height=\"100%\" controls";
        if (view.autoStart) page += " autoplay";
        page += " src=\"" + escapedSource + "\">";
        page += std::string("</") + tag + ">";
        return page + "</body></html>";
    }
    if (type == QuadChar::kType_PDF) return source.ToUTF8();
    if (type == QuadChar::kType_XMLO2) return {};
    // A sound and a deferred picture are shown by an icon file, so they share the picture page;
    // the frame says where it goes.
    if (StreamTypes::IsImageType(type) || type == QuadChar::kType_snd || type == kType_DEFER) {
        std::string page = PageHead(view);
        page += "<img src=\"" + escapedSource + "\" " + GetPicturePlacementAttributes(frame) + "/>";
        return page + "</body></html>";
    }
    if (type == QuadChar::kType_TEXT) {
        std::string page = PageHead(view);
        page += "<div style=\"display: table; height: 100%;";
        page += " width: " + W + "px; position: relative; overflow: hidden;\">";
        // Top and bottom are reached by absolute positioning inside the outer block, the middle by
        // a table cell's vertical alignment.
        if (V == "top") {
            page += "<div style=\"position: absolute; top: 0%; display: table-cell; width:100%; text-align: " + A +
                    ";" + css + "\">" + escapedSource + "</div>";
        } else if (V == "bottom") {
            page += "<div style=\"position: relative; height: 100%; display: table-cell;\">";
            page += "<div style=\"position: absolute; bottom: 0; width:100%; text-align: " + A + ";" + css + "\">" +
                    escapedSource + "</div></div>";
        } else {
            page += "<div style=\"width:100%; height:100%; display: table-cell; vertical-align: middle; text-align: " +
                    A + ";" + css + "\">" + escapedSource + "</div>";
        }
        page += "</div>";
        return page + "</body></html>";
    }
    // A single stream of a type not handled above is shown like a file. BuildContainerWebPage has
    // by then given it the icon of its extension as source.
    if (type == QuadChar::kType_FILE || type == QuadChar::kType_ZLIB || data.CountStreams() == 1) {
        std::string page = PageHead(view);
        // Small views put the caption beside the icon. The outer table places the pair in the view
        // and the inner one holds the two together. Larger views put the caption below the icon.
        if (view.smallView) {
            // This table tests left before right, unlike the other pages.
            const char* align = (format & F::kAlignLeft) ? "left" : (format & F::kAlignRight) ? "right" : "center";
            const char* valign = (format & F::kAlignTop) ? "top" : (format & F::kAlignBottom) ? "bottom" : "middle";
            page += "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" style=\"position: absolute; top:0; "
                    "left:0;height: 100%; width: " +
                    W + "px;\"><tr><td align=\"" + align + "\" valign=\"" + valign + "\">";
            page += "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr><td align=\"left\" height=\"16px\" "
                    "width=\"16px\"><img src=\"" +
                    escapedSource + "\"/>";
            page += "</td><td align=\"left\" height=\"12px\"><span style=\"" + css + ";\">" + escapedCaption +
                    "</span></td></tr></table></td></tr></table>";
            return page + "</body></html>";
        }
        const int16_t T = int16_t(view.textLineHeight), I = int16_t(view.iconSize);
        // Height of icon, caption and a gap, used to center the block: its top is set to the
        // middle of the page and then pulled up by half its height. A 14 pixel line and a 32 pixel
        // icon give 49, and a margin of -24.
        const int16_t B = int16_t(T + I + 3);
        page += "<div style=\"overflow: hidden; position: absolute; width:" + W + "px;";
        if (V == "top")
            page += "top: 0;";
        else if (V == "bottom")
            page += "bottom: 0;";
        else
            page += "top: 50%; height: " + std::to_string(B) + "px; margin-top: -" + std::to_string(B / 2) + "px;";
        page += "\">";
        page += "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\"><tr><td align=\"" + A +
                "\" height=\"" + std::to_string(I) + "px\">";
        page += "<img src=\"" + escapedSource + "\" height=\"" + std::to_string(I) + "px\" width=\"" +
                std::to_string(I) + "px\"  />";
        page += "</td></tr><tr><td align=\"" + A + "\" height=\"" + std::to_string(T) + "px\"><span style=\"" + css +
                ";\">" + escapedCaption + "</span></td></tr></table>";
        page += "</div>";
        return page + "</body></html>";
    }
    // Reached by other types with no stream or with several; they get an empty page text.
    return {};
}

/// The frame a file icon takes: a square of the icon's side, placed as the
/// object places pictures, never scaled.
CoordRect IconFrame(const ViewFacts& view) {
    const CoordRect icon{0, 0, double(view.iconExtent), double(view.iconExtent)};
    return Quarn::ApplyFormat::CalcPictFrame(icon, view.content,
                                             uint16_t(view.graphicFormat & ~Quarn::ApplyFormat::kScaleMask));
}

unistring ErrorCaption(int32_t error, const unistring& name) {
    // No separator is put between text and name, and the angle brackets become entities when the
    // caption is escaped in ComposeContainerPage.
    const auto framed = [&](int32_t text) {
        return unistring(u"<") + Quarn::DBResource::GetResourceString(kTextGroup, text) + name + unistring(u">");
    };
    switch (error) {
    case kFileMissingError:
    case kReferenceMissingError: return framed(kMissingFileText);
    case kUnavailableError: return framed(kUnavailableFileText);
    case kUnreadableError: return framed(kUnreadableFileText);
    // Other errors are not explained to the user; the caption stays the plain file name.
    default: return name;
    }
}

} // namespace

// BuildContainerWebPage finds this block again in an earlier page by its exact "<style>" and
// "</style>" tags and replaces it. Giving the tag attributes, or placing another style block
// before it, would break that.
std::string GetContainerBackgroundStyle(const ViewFacts& view) {
    return "<style>body {background-color:" + view.backgroundColor + ";}</style>";
}

// Color parts run from 0 to 1 and are clamped to that range. Channels are rounded to 0 to 255 and
// alpha to three decimals: 1, 0.5, 0 and 0.3333 give "rgba(255,128,0,0.333)".
std::string GetCompatibleCSS(double red, double green, double blue, double alpha) {
    const auto channel = [](double value) { return std::to_string(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
    return "rgba(" + channel(red) + "," + channel(green) + "," + channel(blue) + "," +
           Number(std::round(std::clamp(alpha, 0.0, 1.0) * 1000) / 1000) + ")";
}

std::string GetContainerTextCss(double size, const unistring& family, const std::string& color) {
    std::string name;
    // Drops characters that could end the quoted family name or the attribute around it, and
    // control characters: "My'Font;" becomes "MyFont". The unsigned comparison lets the bytes of
    // non-ASCII names through. A name with nothing left falls back to sans-serif.
    for (char c : family.ToUTF8())
        if (std::string_view("\"'<>&;{}\\%#").find(c) == std::string_view::npos && static_cast<unsigned char>(c) >= ' ')
            name += c;
    if (name.empty()) name = "sans-serif";
    return " font-size: " + Number(std::round(size * 100) / 100) + "px; font-family: '" + name + "'; color: " +
           color + ";";
}

// The frame already includes the alignment, so the picture is taken out of the page's flow and set
// at fixed coordinates.
std::string GetPicturePlacementAttributes(const CoordRect& frame) {
    return "width=\"" + std::to_string(frame.width.AsInt()) + "\" height=\"" + std::to_string(frame.height.AsInt()) +
           "\" style=\"position:absolute; top:" + std::to_string(frame.y.AsInt()) +
           "px; left:" + std::to_string(frame.x.AsInt()) + "px;\"";
}

// Keeps the background and the tooltip, but leaves out the scaling and margins that PageHead
// writes, as there is no content to lay out.
unistring BuildEmptyContainerPage(const ViewFacts& view) {
    std::string page = kPageStart;
    page += GetContainerBackgroundStyle(view);
    page += "</head><body";
    if (!view.tooltip.empty()) page += " title=\"" + Escaped(view.tooltip) + "\" ";
    page += " style=\"border:0\"/></html>";
    return unistring::FromUTF8(page);
}

DBError WriteFileIconToCache(const ViewFacts& view, const std::string& extension, std::string& address) {
    address.clear();
    // The kind is named by the extension alone; no file of it is made or read.
    const std::string suffix = ContainerWebCache::SafeCacheName(extension);
    // An extension with a separator in it, or "." or "..", comes back changed and is refused. An
    // empty one passes and gets an icon too.
    if (suffix != extension) return DBError(kNoIcon);
    // The icon is made in device pixels, at least one: an extent of 32 at scale 2 asks for 64.
    const int32_t pixels = std::max(1, int32_t(std::lround(view.iconExtent * view.screenScale)));
    std::vector<uint8_t> png;
    if (!Browser::FileTypeIconPNG(extension, pixels, png)) return DBError(kNoIcon);
    // "file" stands in for an empty extension because WriteBufferToWebCache refuses an empty
    // suffix. Icons of different sizes differ in their bytes and so get different names.
    return ContainerWebCache::WriteBufferToWebCache(extension.empty() ? std::string("file") : extension, png,
                                                    address);
}

DBError WriteNamedIconToCache(const ViewFacts& view, const std::string& name, std::string& address) {
    address.clear();
    // The icon source is an optional callback; a view without one is treated like an unknown name.
    const std::vector<uint8_t> bytes = view.namedIcon ? view.namedIcon(name) : std::vector<uint8_t>();
    if (bytes.empty()) return DBError(kNoIcon);
    return ContainerWebCache::WriteBufferToWebCache(name + ".png", bytes, address);
}

// Writes the first stream whole, for players and for pictures shown unchanged. On failure the
// address is empty and the item keeps its earlier entry.
DBError WriteContainerStreamToCache(CacheItem& item, const DBBinaryData& data, std::string& address) {
    address.clear();
    if (data.IsEmpty()) return DBError(kNoCacheEntry);
    const DBBinaryData::Stream& master = data.GetStream(0);
    // A folder per content (named by its bytes) keeps the stored name as the file's own.
    std::string name = ContainerWebCache::SafeCacheName(StoredName(data).ToUTF8());
    if (name.empty()) name = "content";
    const std::string key = Quarn::ThumbnailChecksum(master.bytes) + "/" + name;
    // The same content and name as last time: the remembered address is returned without looking
    // at the disk.
    if (item.key == key && !item.address.empty()) {
        address = item.address;
        return DBError();
    }
    const std::filesystem::path folder = CacheFolder();
    if (folder.empty()) return DBError(kCacheRefused);
    const std::filesystem::path target = folder / Quarn::ThumbnailChecksum(master.bytes) / name;
    std::error_code code;
    // The folder is named by the checksum, so an existing file counts as this content and is not
    // written again.
    if (!std::filesystem::is_regular_file(target, code)) {
        std::vector<uint8_t> bytes;
        if (DBError error = data.GetData(master.type, bytes); error.IsError()) return error;
        if (DBError error = WriteCacheFile(target, bytes); error.IsError()) return error;
    }
    // Remembered only now that the file is known to be there.
    item.key = key;
    item.address = ContainerWebCache::FileAddress(target);
    item.type = master.type;
    address = item.address;
    return DBError();
}

// Finds or makes a picture file of the requested size in device pixels. There are three outcomes:
// the stored bytes themselves if they fit as they are, a PNG drawn at once, or kThumbnailDeferred
// while the worker draws it. The type returned is that of the file at the address.
DBError WriteThumbnailToCache(CacheItem& item, const DBBinaryData& data, Quarn::PictureHeader::Dimensions requested,
                              QuadChar& type, std::string& address) {
    address.clear();
    const QuadChar shown = data.DetermineTypeToThumbnail();
    if (shown == QuadChar::kType_None || shown == QuadChar::kType_PDF) return DBError(kNoThumbnail);
    std::vector<uint8_t> bytes;
    if (DBError error = data.GetData(shown, bytes); error.IsError()) return error;
    Quarn::PictureHeader::Dimensions size = data.GetDimensions();
    // The recorded size is preferred; the picture's own header is read only when there is none.
    if (size.IsEmpty()) size = Quarn::PictureHeader::ReadDimensions(bytes);
    const bool upright = data.GetOrientation(shown) <= 1;
    // The stored bytes are used if nothing needs to change: the browser knows the format, the
    // picture is upright and already has the requested size. A looping GIF is passed on at any
    // size, since a drawn PNG would show it as a still.
    if (IsShownByBrowser(shown) &&
        ((upright && size == requested) || (shown == QuadChar::kType_GIFf && IsAnimatedGIF(bytes)))) {
        // WriteContainerStreamToCache writes stream 0, which need not be the one chosen here, so
        // the chosen stream is wrapped in a value of its own along with the stored name.
        DBBinaryData own;
        own.AddStream(shown, std::move(bytes));
        const unistring name = StoredName(data);
        if (!name.empty()) (void)own.GenerateFNAM(Quarn::UniversalPath::FromPlatform(name), u"image");
        type = shown;
        return WriteContainerStreamToCache(item, own, address);
    }
    if (requested.IsEmpty()) return DBError(kNoThumbnail);
    // The size is part of the name, so one picture can be kept at several sizes. A request for 400
    // by 300 ends in "_400x300.png".
    const std::string key = Quarn::ThumbnailChecksum(bytes) + "_" + std::to_string(requested.width) + "x" +
                            std::to_string(requested.height) + ".png";
    if (item.key == key && !item.address.empty()) {
        address = item.address;
        type = item.type;
        return DBError();
    }
    const std::filesystem::path folder = CacheFolder();
    if (folder.empty()) return DBError(kCacheRefused);
    const std::filesystem::path target = folder / ("thumb_" + key);
    std::error_code code;
    if (!std::filesystem::is_regular_file(target, code)) {
        ThumbnailWorker& worker = ThumbnailWorker::Shared();
        if (worker.IsPending(target.string())) return DBError(kThumbnailDeferred);
        // The limit applies to the source picture, not the thumbnail, since the whole source has
        // to be decoded. The product is taken in 64 bits: 50000 by 50000 exceeds the 32-bit range.
        // An unknown size counts as 0 and is made at once.
        const bool large = int64_t(size.width) * int64_t(size.height) > kDeferredThumbnailPixels;
        if (large && !worker.HasFailed(target.string())) {
            // Nothing is remembered until the file is there: the page built
            // again then finds it.
            worker.Schedule(target.string(), [bytes, shown, requested, target] {
                // The job runs after this call has returned, so the lambda holds copies of the
                // bytes and the path.
                return MakeThumbnailFile(bytes, shown, requested, target);
            });
            return DBError(kThumbnailDeferred);
        }
        // Small pictures are made here, as are large ones that failed on the worker, so that the
        // caller receives the actual error.
        if (DBError error = MakeThumbnailFile(bytes, shown, requested, target); error.IsError()) return error;
    }
    item.key = key;
    item.address = ContainerWebCache::FileAddress(target);
    item.type = QuadChar::kType_PNG;
    type = item.type;
    address = item.address;
    return DBError();
}

// Answers for thumbnails of all containers, not for a particular one.
bool IsThumbnailPending() {
    return ThumbnailWorker::Shared().IsAnyPending();
}

namespace {

// Runs on the worker's thread or on the caller's. It works only on its arguments and so needs no
// lock.
DBError MakeThumbnailFile(const std::vector<uint8_t>& bytes, QuadChar type,
                          Quarn::PictureHeader::Dimensions requested, const std::filesystem::path& target) {
    IImage::Ptr picture = PictureCodecs::Decode(bytes, type);
    if (!picture) return DBError(kNoThumbnail);
    IImage::Ptr thumbnail = IImage::CreateWithSize(requested.width, requested.height);
    if (!thumbnail) return DBError(kNoThumbnail);
    {
        RasterGraphics graphics(thumbnail.get());
        // Fills the requested size exactly; keeping the proportions is up to the caller's
        // dimensions.
        graphics.DrawImage(picture.get(), {0, 0, double(requested.width), double(requested.height)});
    }
    const std::vector<uint8_t> png = thumbnail->EncodePNG();
    if (png.empty()) return DBError(kNoThumbnail);
    return WriteCacheFile(target, png);
}

} // namespace

// Works in stages: decide type, source and caption from the value; return early if only an earlier
// page is to be refreshed; work out the picture's frame; write the files; then replace failures
// and late data by icons. Later stages rely on the type and error left by earlier ones, so their
// order must stay.
unistring BuildContainerWebPage(const ViewFacts& view, const Quarn::DBData& value, const unistring& previous,
                                CacheItem& item, Attributes& attributes) {
    attributes.interactive = false;
    attributes.pdf = false;
    attributes.thumbnailPending = false;
    const bool placeholder = value.IsEmpty() && !view.placeholder.empty();
    // Comes before the refresh of an earlier page, so a value that became empty drops its old
    // content.
    if ((value.IsEmpty() && !placeholder) || view.content.IsEmpty()) return BuildEmptyContainerPage(view);

    QuadChar type = QuadChar::kType_None;
    unistring source, caption;
    std::string extension;
    CoordRect frame{};
    DBError error;
    // The accessor is given a copy; the caller's value is const and is read directly further down.
    Quarn::DBData work = value;
    ContainerDataAccessor accessor(work, nullptr);
    accessor.Classify();
    const DBBinaryData data = DBBinaryData::FromValue(value);
    bool foundReference = false;
    if (placeholder) {
        type = QuadChar::kType_TEXT;
        source = view.placeholder;
    } else if (data.IsEmpty()) {
        // With no binary streams the value is either a reference to a file or plain text.
        if (accessor.GetStorageKind() == ContainerDataAccessor::kStorageReference) {
            Quarn::UniversalPath path;
            if (!accessor.ResolveReferencedFile(view.databaseFolder, path, true).IsError()) {
                const std::filesystem::path file(path.GetPlatformFormat());
                source = unistring::FromUTF8(ContainerWebCache::FileAddress(file));
                caption = unistring::FromUTF8(file.filename().string());
                extension = ExtensionOf(file.filename().string());
                // The type comes from the extension alone; the file is opened later, and only if
                // it is a picture.
                type = StreamTypes::GetTypeFromFileExtension(extension, true);
                attributes.fileNotFound = false;
                foundReference = true;
            } else {
                (void)accessor.ResolveReferencedFile(view.databaseFolder, path, false);
                type = QuadChar::kType_TEXT;
                // The message shows the file's name without its folder, taken from the second
                // resolution above, whose result is not checked.
                source = Quarn::DBResource::GetResourceString(kTextGroup, kFileNotFoundText) +
                         unistring::FromUTF8(std::filesystem::path(path.GetPlatformFormat()).filename().string());
                attributes.fileNotFound = true;
            }
        } else {
            type = QuadChar::kType_TEXT;
            source = value.GetAsText();
        }
    } else {
        // For EMBO data this only says that a picture is to be shown; WriteThumbnailToCache
        // chooses the stream to use.
        type = data.GetStream(0).type == StreamTypes::kType_EMBO ? QuadChar::kType_JPEG : data.GetStream(0).type;
        caption = StoredName(data);
        extension = ExtensionOf(caption.ToUTF8());
    }

    if (!previous.empty()) {
        // Only the background may have changed; a playing movie is left alone.
        std::u16string page = previous;
        // The first style block is the background's, since it directly follows kPageStart. The 8
        // added below is the length of "</style>", so the closing tag is replaced too. If the tags
        // are not found the page is returned as it was.
        const size_t start = page.find(u"<style>"), end = page.find(u"</style>");
        if (start != std::u16string::npos && end != std::u16string::npos && end > start && !IsInteractiveType(type))
            page.replace(start, end + 8 - start, unistring::FromUTF8(GetContainerBackgroundStyle(view)));
        return unistring(page);
    }

    // Must follow the refresh above, where a PDF still has to count as interactive.
    if (type == QuadChar::kType_PDF) {
        // The browser control shows no PDF inline: the page shows the file's icon and name.
        attributes.pdf = true;
        type = QuadChar::kType_FILE;
        if (extension.empty()) extension = "pdf";
    }
    if (!data.IsEmpty() || foundReference) {
        if (StreamTypes::IsImageType(type) && type != QuadChar::kType_PDF) {
            Quarn::PictureHeader::Dimensions size = data.GetDimensions();
            // A reference has no streams of its own, so its size is read from the file. Stored
            // data uses its recorded size first and then the header of the stream to be shown.
            if (foundReference) {
                Quarn::UniversalPath path;
                (void)accessor.ResolveReferencedFile(view.databaseFolder, path, true);
                std::ifstream file(path.GetPlatformFormat(), std::ios::binary);
                const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
                size = Quarn::PictureHeader::ReadDimensions(bytes);
            } else if (size.IsEmpty()) {
                std::vector<uint8_t> bytes;
                if (!data.GetData(data.DetermineTypeToThumbnail(), bytes).IsError())
                    size = Quarn::PictureHeader::ReadDimensions(bytes);
            }
            // Without a size no frame can be worked out, so the picture is shown as a file icon
            // instead.
            if (size.IsEmpty())
                type = QuadChar::kType_FILE;
            else
                frame = Quarn::ApplyFormat::CalcPictFrame({0, 0, double(size.width), double(size.height)},
                                                          view.content, view.graphicFormat);
        }
        // Data still being delivered skips the writing below and ends with the "deferred" icon,
        // unless the type is already a file, whose icon needs no content.
        if (data.IsDeliveryPending()) error = DBError(kDeferred);
        // A referenced picture or movie is not copied to the cache: its source is already the
        // address of its own file.
        if (!data.IsEmpty() && type != QuadChar::kType_FILE && type != QuadChar::kType_ZLIB && !error.IsError()) {
            std::string address;
            if (StreamTypes::IsImageType(type) && type != QuadChar::kType_PDF) {
                // The frame is in page units, the thumbnail in device pixels: 200 by 150 at scale
                // 2 asks for 400 by 300.
                const Quarn::PictureHeader::Dimensions device{
                    int32_t(std::lround(double(frame.width) * view.screenScale)),
                    int32_t(std::lround(double(frame.height) * view.screenScale))};
                error = WriteThumbnailToCache(item, data, device, type, address);
                if (error.GetError() == kNoThumbnail) type = QuadChar::kType_FILE;
                attributes.thumbnailPending = error.GetError() == kThumbnailDeferred;
            } else if (type == QuadChar::kType_snd) {
                error = WriteNamedIconToCache(view, "sound", address);
            } else if (IsInteractiveType(type)) {
                // Set before the file is written, so it tells what the content is and not whether
                // writing it succeeded.
                attributes.interactive = true;
                error = WriteContainerStreamToCache(item, data, address);
            } else {
                error = WriteFileIconToCache(view, extension, address);
            }
            source = unistring::FromUTF8(address);
        }
    }
    // Late data is not a failure. Any other error is shown as a file icon, and its code must be
    // turned into the caption here, because error is overwritten just below.
    if (error.IsError() && error.GetError() != kDeferred) {
        type = QuadChar::kType_FILE;
        caption = ErrorCaption(error.GetError(), StoredName(data));
    }
    // Takes real files as well as the pictures and errors turned into files above. The result
    // replaces the earlier error, including kDeferred.
    if (type == QuadChar::kType_FILE || type == QuadChar::kType_ZLIB) {
        std::string address;
        error = WriteFileIconToCache(view, extension, address);
        source = unistring::FromUTF8(address);
        frame = {};
    }
    if (error.GetError() == kDeferred) {
        std::string address;
        (void)WriteNamedIconToCache(view, "deferred", address);
        source = unistring::FromUTF8(address);
        type = kType_DEFER;
        frame = {};
    }
    // Sounds and deferred data arrive without a frame and get the icon's; pictures keep the one
    // computed from their size.
    if (frame.IsEmpty()) frame = IconFrame(view);
    return unistring::FromUTF8(ComposeContainerPage(view, data, type, frame, source, caption));
}

} // namespace ContainerWebPage
