#pragma once

#include "basekit/Coord.h"
#include "basekit/QuadChar.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBData.h"
#include "dbcore/DBError.h"
#include "dbcore/DeferredJob.h"
#include "viewkit/IImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IGraphics;
class LayoutObjectRenderProxy;
namespace Quarn {
class DBFileUser;
class DBSession;
class LayoutObject;
} // namespace Quarn

/// Asks the engine to notify a record's field once data that a host is still
/// delivering has arrived; the notification is its whole effect.
class NotifyJob : public Quarn::DeferredJob {
public:
    NotifyJob(Quarn::DBFileUser* file, uint32_t baseTableID) : DeferredJob(file, baseTableID) {}
    void Run() override {}
    bool IsDeferrable() const override { return false; }
};

/// What a container field or graphic shows for its record, and where: a
/// picture, a waiting icon while the data is on its way, a file icon with up
/// to two caption lines, text (placeholder, the field's name in layout mode,
/// a reference that no longer resolves), or sample data. The renderer loads
/// once between invalidations; the render proxy resets it on each.
class ContainerRenderer {
public:
    enum ContentKind : int32_t {
        kNotLoaded = 0,
        kNothing = 1,
        kWaitingIcon = 2,
        kTextOnly = 3,
        kPicture = 4,
        kFileIcon = 5,
        kOther = 6,
    };
    enum StandardIcon : int32_t { kWaitingIconKind = 0, kSoundIconKind = 1, kSampleDataKind = 2 };
    /// The picture format of an object without one; bit 0x400 keeps PDF pages off white.
    static constexpr uint16_t kNoPictureFormat = 0xFFFF;
    static constexpr uint16_t kNoWhiteBacking = 0x400;
    /// Errors the renderer turns into content.
    static constexpr int32_t kFileMissing = 10;
    static constexpr int32_t kUnsupportedType = 734;
    static constexpr int32_t kFileUnreadable = 824;
    static constexpr int32_t kHostFileMissing = 20405;

    /// Everything a load reads from the window, the layout and the record.
    struct Source {
        /// The object under the proxy's key; none: nothing is loaded.
        const Quarn::LayoutObject* object{nullptr};
        bool isField{false};
        bool isGraphic{false};
        Quarn::CoordRect objectRect;
        uint16_t pictureFormat{kNoPictureFormat};
        bool layoutMode{false};
        bool printMode{false};
        /// The layout view prints blank forms with placeholder text.
        bool printsBlankWithPlaceholders{false};
        bool showSampleData{false};
        /// Pixels per unit: the window's zoom and screen scale, or in print
        /// mode the print resolution and scale over 72 (0: unscaled).
        double pixelScale{1};
        /// The print format takes metafiles as they are.
        bool printTakesMetafiles{true};
        /// The field's value: its streams, or, for a text or a reference, the value itself.
        Quarn::DBBinaryData data;
        Quarn::DBData value;
        /// The field's name for the view's repetition, and its placeholder text.
        Quarn::unistring fieldName;
        Quarn::unistring placeholder;
        /// The engine shows placeholder text in the view's state; the view
        /// shows the placeholder state now.
        bool placeholderAllowed{false};
        bool placeholderShownByView{false};
        /// The folder that relative file references lie in.
        Quarn::UniversalPath databaseFolder;
        /// The window's file, its engine identifier and session, and the field
        /// a notify job names.
        Quarn::DBFileUser* file{nullptr};
        uint64_t fileID{0};
        Quarn::DBSession* session{nullptr};
        uint32_t baseTableID{0};
        Quarn::JobNotifier notifier;
        /// The height of one caption line in the object's style.
        Quarn::Coord captionLineHeight{12};
    };

    /// Not owned; the proxy owns the renderer.
    explicit ContainerRenderer(LayoutObjectRenderProxy* proxy);
    virtual ~ContainerRenderer();
    ContainerRenderer(const ContainerRenderer&) = delete;
    ContainerRenderer& operator=(const ContainerRenderer&) = delete;

    /// Back to kind 0: everything made for the old data dropped.
    void Reset();
    /// Loads when not loaded, else reloads (without fetching) when stale.
    void Refresh();
    ContentKind GetContentKind();
    /// Draws kinds 2, 4, 5 and 6: the metafile, else the picture on its
    /// backing, else the icon. The view draws the captions.
    void Draw(IGraphics& graphics);
    bool IsStale();

    Quarn::unistring GetCaptionLine1() const { return mCaptionLine1; }
    Quarn::unistring GetCaptionLine2() const { return mCaptionLine2; }
    Quarn::CoordRect GetCaption1Frame() const { return mCaption1Frame; }
    Quarn::CoordRect GetCaption2Frame() const { return mCaption2Frame; }
    Quarn::CoordRect GetPictureFrame() const { return mPictureFrame; }
    Quarn::CoordRect GetIconFrame() const { return mIconFrame; }
    bool GetCaptionsBeside() const { return mCaptionsBeside; }
    bool GetPlaceholderShown() const { return mPlaceholderShown; }
    Quarn::QuadChar GetContentType() const { return mContentType; }
    const IImage* GetPicture() const { return mPicture.get(); }
    const IImage* GetIcon() const { return mIcon.get(); }

    /// What the frames of a load are laid out from.
    struct FrameInput {
        Quarn::CoordRect objectRect;
        uint16_t format{0};
        Quarn::CoordSize naturalSize;
        bool picture{false};
        /// An icon is shown (or a file icon is to be).
        bool iconLayout{false};
        bool smallIcon{false};
        bool caption1{false};
        bool caption2{false};
        Quarn::Coord lineHeight{12};
    };
    struct Frames {
        Quarn::CoordRect picture, icon, caption1, caption2;
        bool captionsBeside{false};
    };
    /// Where the picture, or the icon and the captions, go in the object;
    /// frames the input has no use for keep what they held.
    static void LayoutFrames(const FrameInput& input, Frames& frames);

    /// A named image of the resource module, searched as PNG, BMP, JPG, JPEG,
    /// GIF, TIF and TIFF in this order; none when the module has none.
    static const std::string* FindResourceModuleImage(const std::string& name);
    static IImage::Ptr LoadImageFromResourceModule(const std::string& name);
    static std::vector<uint8_t> LoadDataFromResourceModule(const std::string& name);

protected:
    /// An image from picture bytes of the type at the size (metafiles); none for others.
    virtual IImage::Ptr CreateImageFromPicture(const std::vector<uint8_t>& bytes, Quarn::QuadChar type,
                                               Quarn::CoordSize size) = 0;
    /// An image from a picture file (EPS files); none when it cannot be drawn.
    virtual IImage::Ptr LoadImageFromFile(const Quarn::UniversalPath& path) = 0;
    virtual IImage::Ptr GetContentIcon(StandardIcon kind) = 0;
    /// The icon of a file's type.
    virtual IImage::Ptr GetFileIconImage(const Quarn::unistring& path) = 0;
    /// Pixels per unit of the window drawn into (zoom and screen scale).
    double GetPixelScale() const { return mSource.pixelScale > 0 ? mSource.pixelScale : 1; }
    virtual bool CanDisplayPictures() { return true; }
    /// What a load reads; the base reads the proxy's window, object and record.
    virtual void ReadSource(Source& source, bool fetch);

private:
    void Load(bool fetch);
    void LoadBinaryData(const Quarn::DBBinaryData& data);
    void LoadPDF(const Quarn::DBBinaryData& data);
    void LoadImage(const Quarn::DBBinaryData& data);
    bool LoadMetafile(const Quarn::DBBinaryData& data);
    /// False when nothing was loaded (the caller falls back).
    bool LoadPicture(const Quarn::DBBinaryData& data, Quarn::QuadChar type);
    bool LoadStreamAsPicture(const Quarn::DBBinaryData& data, Quarn::QuadChar type);
    void LoadFileReference(const Quarn::unistring& text);
    void ShowDataError(const Quarn::DBBinaryData& data, int32_t error);
    void ShowFileNameAndIcon(const Quarn::unistring& name, const Quarn::unistring& path);
    void ShowFileIcon(const Quarn::unistring& path);
    bool ShowStandardIcon(StandardIcon kind);
    void ShowSampleData();
    void ShowEmpty();
    void ShowPlaceholder();
    void ShowFieldName();
    void ShowText(const Quarn::unistring& text);
    bool SetPictureFromBytes(const std::vector<uint8_t>& bytes, bool sizeFromImage, int orientation = 0);
    void LayoutFrames();

    LayoutObjectRenderProxy* mProxy;
    Source mSource;
    const Quarn::LayoutObject* mLayoutObject{nullptr};
    uint16_t mPictureFormat{kNoPictureFormat};
    ContentKind mContentKind{kNotLoaded};
    bool mShowSampleData{false};
    Quarn::QuadChar mContentType{Quarn::QuadChar::kType_None};
    Quarn::CoordRect mObjectRect;
    std::vector<uint8_t> mMetafile;
    bool mWhiteBackground{false};
    IImage::Ptr mPicture;
    Quarn::CoordRect mPictureFrame;
    Quarn::CoordSize mNaturalSize;
    bool mFileIconMode{false};
    bool mSmallIcon{false};
    IImage::Ptr mIcon;
    Quarn::CoordRect mIconFrame;
    Quarn::unistring mCaptionLine1;
    Quarn::CoordRect mCaption1Frame;
    Quarn::unistring mCaptionLine2;
    Quarn::CoordRect mCaption2Frame;
    bool mCaptionsBeside{false};
    bool mPlaceholderShown{false};
};

/// The renderer of this platform: pictures through the program's picture
/// library (recorded drawings replayed at their size), icons from the
/// resource module, one per family of file types; there is no EPS interpreter.
class ProContainerRenderer : public ContainerRenderer {
public:
    using ContainerRenderer::ContainerRenderer;

    /// The resource name of the icon for a file's type, by its extension
    /// ("FileIcon_image_32x32", ...); the plain file's for an extension that
    /// is unknown, long or not plain letters and digits.
    static std::string GetFileIconName(const Quarn::unistring& path);
    /// The side of a file-type icon, in units.
    static constexpr int kFileIconSide = 48;

protected:
    /// Metafiles only: rendered at the size times the window's scale.
    IImage::Ptr CreateImageFromPicture(const std::vector<uint8_t>& bytes, Quarn::QuadChar type,
                                       Quarn::CoordSize size) override;
    /// The file read as a picture; none for what the picture library cannot decode.
    IImage::Ptr LoadImageFromFile(const Quarn::UniversalPath& path) override;
    IImage::Ptr GetContentIcon(StandardIcon kind) override;
    /// The icon of the file's family, kFileIconSide units at the window's scale.
    IImage::Ptr GetFileIconImage(const Quarn::unistring& path) override;
};

/// The largest side of a picture rendered at thumbnail size: larger sizes
/// are reduced to it, keeping their proportions; sides below one become one.
Quarn::CoordSize ConstrainThumbnailDimensions(Quarn::CoordSize size);
/// Renders the program's metafile at the constrained size, into a picture of
/// twice that many pixels each way, transparent where the drawing leaves it
/// empty; its PNG bytes go to `out`. False for bytes that are no whole
/// metafile or an empty size, with `out` untouched.
bool RenderMetafileToPng(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out, int32_t width, int32_t height);
