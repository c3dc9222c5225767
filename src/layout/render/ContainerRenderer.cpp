/*
 * Decides what a container on a layout shows and draws it: a picture, an icon, or captions such as
 * a placeholder or a field name. Load gathers the current state into a Source, the other loaders
 * and Show methods choose the content kind, and LayoutFrames places picture, icon and captions.
 * mContentKind ties them together: while it is kNotLoaded the next query or draw loads, and a
 * loader that leaves it so lets its caller fall back to the file's name and icon.
 * ProContainerRenderer supplies the icons, renders recorded drawings and reads image files.
 */
#include "layout/render/ContainerRenderer.h"

#include "basekit/File.h"
#include "ovengine/LayoutObject.h"
#include "basekit/PictureHeader.h"
#include "basekit/ResourceModule.h"
#include "basekit/StreamTypes.h"
#include "dbcore/DBSession.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/ApplyFormat.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "viewkit/IGraphics.h"
#include "viewkit/PictureCodecs.h"
#include "viewkit/XWinMetafileRecorder.h"
#include "viewkit/RasterGraphics.h"
#include "web/ContainerFileLoading.h"
#include "web/ContainerFileReference.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

using Quarn::CoordRect;
using Quarn::CoordSize;
using Quarn::DBBinaryData;
using Quarn::DBError;
using Quarn::QuadChar;
using Quarn::unistring;
namespace StreamTypes = Quarn::StreamTypes;
namespace ApplyFormat = Quarn::ApplyFormat;

namespace {

// A referenced file is outside input: larger ones are not read for drawing.
constexpr uintmax_t kMaxReferencedFileBytes = 64u << 20;


// Without a current resource module the text is empty, so a caption loses its explanatory words
// but still shows the name or path joined to it.
unistring ResourceText(uint32_t number) {
    const std::shared_ptr<const Quarn::ResourceModule> module = Quarn::ResourceModule::GetCurrent();
    return module ? module->GetString(129, number) : unistring();
}

// The stored file name without the word before its colon ("image:ada.png").
unistring StoredName(const DBBinaryData& data) {
    // The cut is at the first colon, so "a:b:c" gives "b:c", and a name without a colon is
    // returned whole.
    const std::u16string& name = data.GetFileName();
    const size_t colon = name.find(u':');
    return colon == std::u16string::npos ? unistring(name) : unistring(name.substr(colon + 1));
}

// Replaces the bytes with the whole file. Directories and other things that are not regular files
// are refused, as are files above the size limit; one of exactly 64 MiB is still read.
bool ReadFile(const Quarn::UniversalPath& path, std::vector<uint8_t>& bytes) {
    std::error_code error;
    const std::string native = path.GetPlatformFormat();
    if (!std::filesystem::is_regular_file(native, error)) return false;
    // The size is checked before anything is read, so an oversized file costs no memory. The error
    // must be tested as well, because a failed file_size returns the largest uintmax_t.
    const uintmax_t size = std::filesystem::file_size(native, error);
    if (error || size > kMaxReferencedFileBytes) return false;
    std::ifstream in(native, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The buffer iterators do not set the stream's state, so what turns this false is a failed
    // open. An empty file counts as read, with no bytes.
    return bool(in) || in.eof();
}

/// Whether the active object edits the container shown by the view: its
/// object, repetition and record.
bool EditsContainer(const Quarn::ActiveObjectBase& active, const Quarn::LayoutObject& object,
                    const LayoutObjectView& view) {
    // Object, repetition and record must all match: the same layout object appears in several
    // repetitions and records, and only the one being edited may show the unsaved data.
    const int32_t kind = active.GetKind();
    return (kind == Quarn::ActiveObjectBase::kContainerKind ||
            kind == Quarn::ActiveObjectBase::kInteractiveContainerKind) &&
           active.GetObjKey() == object.GetKey() && active.GetRepetition() == view.GetRepetition() &&
           active.GetEntryRecordKey() == view.GetRecordKey();
}

} // namespace

ContainerRenderer::ContainerRenderer(LayoutObjectRenderProxy* proxy) : mProxy(proxy) {}

ContainerRenderer::~ContainerRenderer() = default;

// Returns to the unloaded state, so the next Refresh, GetContentKind or Draw loads with a full
// fetch. mSource, mObjectRect, mPictureFormat and mShowSampleData keep their old values here; Load
// overwrites them once it has found an object.
void ContainerRenderer::Reset() {
    mContentKind = kNotLoaded;
    mCaptionLine1.clear();
    mCaptionLine2.clear();
    mCaption1Frame = mCaption2Frame = mIconFrame = mPictureFrame = CoordRect();
    mPicture = nullptr;
    mIcon = nullptr;
    mMetafile.clear();
    mWhiteBackground = false;
    mNaturalSize = CoordSize();
    mLayoutObject = nullptr;
    mPlaceholderShown = false;
    mFileIconMode = mSmallIcon = mCaptionsBeside = false;
    mContentType = QuadChar::kType_None;
}

// The first load fetches the field's value. A later one, made because the surroundings changed,
// passes false and so takes the value only if the proxy is not stale.
void ContainerRenderer::Refresh() {
    if (mContentKind == kNotLoaded)
        Load(true);
    else if (IsStale())
        Load(false);
}

ContainerRenderer::ContentKind ContainerRenderer::GetContentKind() {
    if (mContentKind == kNotLoaded) Load(true);
    return mContentKind;
}

// Loads on demand, then paints one of three things in this order: a recorded drawing, a picture,
// or an icon. Captions are not painted here, so kTextOnly content returns early and a file icon is
// drawn without its name.
void ContainerRenderer::Draw(IGraphics& graphics) {
    if (mContentKind == kNotLoaded) Load(true);
    if (mContentKind != kWaitingIcon && mContentKind != kPicture && mContentKind != kFileIcon && mContentKind != kOther)
        return;
    if (!mMetafile.empty()) {
        // An empty natural size would divide by zero in the scale below.
        if (mPictureFrame.IsEmpty() || mNaturalSize.width <= 0 || mNaturalSize.height <= 0) return;
        graphics.SaveState();
        // The clip is set before the translation because mPictureFrame is in the coordinates that
        // hold before it.
        graphics.ClipToRect(mPictureFrame);
        graphics.Translate(mPictureFrame.x, mPictureFrame.y);
        // Maps the drawing's own units onto the frame: a drawing of 200 by 100 in a frame of 100
        // by 50 is replayed at 0.5 both ways. The two factors are separate, so the frame decides
        // the proportions.
        graphics.Scale(mPictureFrame.width / mNaturalSize.width, mPictureFrame.height / mNaturalSize.height);
        XWinMetafileRecorder::Replay(mMetafile, graphics);
        graphics.RestoreState();
        return;
    }
    // The backing has to be painted before the picture, or it would cover it.
    if (mWhiteBackground) {
        graphics.SetFillColor(igColor::kWhite);
        graphics.FillRect(mPictureFrame);
    }
    // The content kind does not tell which image is set: a sound is kPicture but has only mIcon,
    // so it reaches the second branch.
    if (mPicture)
        graphics.DrawImage(mPicture.get(), mPictureFrame);
    else if (mIcon)
        graphics.DrawImage(mIcon.get(), mIconFrame);
}

// Compares the current surroundings with those of the last load: object, size, format, sample data
// and placeholder state. The value itself is not compared, so a new value alone does not count as
// stale; Reset is what forces it to be read again.
bool ContainerRenderer::IsStale() {
    Source now;
    ReadSource(now, false);
    if (now.object != mLayoutObject) return true;
    if (!(now.objectRect == mObjectRect)) return true;
    // The comparison is with the format as it was read, not with mPictureFormat. Showing an icon
    // clears the scale bits of mPictureFormat, so comparing that one could make icon content look
    // stale on each check.
    if (now.pictureFormat != mSource.pictureFormat) return true;
    if ((now.isField && now.showSampleData) != mShowSampleData) return true;
    return now.placeholderShownByView != mPlaceholderShown;
}

// Fills in what the proxy's view, object and window tell. If one of them is absent the source is
// left as it came, and Load takes the unset object as a sign that there is nothing to load yet.
void ContainerRenderer::ReadSource(Source& source, bool fetch) {
    LayoutObjectView* view = mProxy ? mProxy->GetView() : nullptr;
    Quarn::LayoutObject* object = mProxy ? mProxy->GetLayoutObject() : nullptr;
    Quarn::OVWindowModel* window = mProxy ? mProxy->GetWindow() : nullptr;
    if (!view || !object || !window) return;
    source.object = object;
    source.isField = object->GetType() == Quarn::LayoutObject::kFieldObject;
    source.isGraphic = object->GetType() == Quarn::LayoutObject::kGraphicObject;
    CoordRect rect = view->GetContentRect(nullptr, true);
    // The origin is dropped and only the size kept, so the frames worked out later are relative to
    // the top left corner of the content, and moving the object does not make it stale.
    source.objectRect = {0, 0, rect.width, rect.height};
    source.pictureFormat = source.isField || source.isGraphic ? uint16_t(ApplyFormat::kReduce) : kNoPictureFormat;
    source.layoutMode = window->GetUserMode() == Quarn::DataEntryView::kLayoutMode;
    // Pictures are made for the size they show at in the zoomed window.
    source.pixelScale = window->GetScaleFactor();
    source.placeholderAllowed = source.isField && Quarn::AllowPlaceholderText(*window, *object);
    source.placeholder = Quarn::GetPlaceholderText(*object);
    source.placeholderShownByView = mProxy->ShowsPlaceholder();
    if (source.isField) Quarn::GetFieldName(*window, *object, view->GetRepetition(), source.fieldName);
    source.databaseFolder = window->GetFileUser().GetPath().GetParent();
    source.session = &window->GetFileUser().GetSession();
    source.file = &window->GetFileUser();
    source.fileID = reinterpret_cast<uintptr_t>(source.file);
    // Without fetch, a stale proxy is not asked for its data, and the value stays empty.
    if (source.isField && (fetch || !mProxy->IsStale())) {
        // The field being edited shows what is put into it before the record
        // is saved: the active object's data, not the stored value.
        const Quarn::ActiveObjectBase* active = window->GetActiveObject();
        if (active && EditsContainer(*active, *object, *view))
            source.value = active->GetData();
        else
            source.value = mProxy->GetDisplayData();
        // The value is kept beside the binary data because a container may hold just text that
        // refers to a file; Load then finds the data empty and the value not.
        DBBinaryData::FromValue(source.value, source.data);
    }
    // A graphic's picture lies in the layout itself.
    if (const auto* graphic = dynamic_cast<const Quarn::GraphicLayoutObject*>(object);
        graphic && !graphic->GetPictureBytes().empty()) {
        // A graphic fills only the data and leaves the value empty, the reverse of a text
        // reference. From here on it takes the same path as a field's binary content.
        source.data.AddStream(graphic->GetPictureType(), graphic->GetPictureBytes());
        (void)source.data.GenerateDimensions();
        (void)source.data.GenerateFNAM(Quarn::UniversalPath::FromPlatform(graphic->GetPictureName().ToUTF8()), u"image");
    }
}

// Rebuilds everything from a fresh Source. The order of the tests decides what wins: the field
// name in layout mode, then empty content, then blank printing, then a file reference, and last
// the binary data.
void ContainerRenderer::Load(bool fetch) {
    Reset();
    Source source;
    ReadSource(source, fetch);
    // The kind is still kNotLoaded here, so the next request tries again once the proxy has its
    // view, object and window.
    if (!source.object) return;
    // Content that is no placeholder takes the placeholder state off the view,
    // or the renderer would count itself stale for ever after.
    if (mProxy) mProxy->SetShowsPlaceholder(false);
    // These members must be set before a Show method or loader runs, since they read mSource and
    // LayoutFrames reads mObjectRect and mPictureFormat.
    mSource = source;
    mLayoutObject = source.object;
    mObjectRect = source.objectRect;
    mPictureFormat = source.pictureFormat;
    mShowSampleData = source.isField && source.showSampleData;
    if (source.isField && source.layoutMode && !source.showSampleData) return ShowFieldName();
    if (source.data.IsEmpty() && source.value.IsEmpty()) return ShowEmpty();
    if (!source.isGraphic && source.printsBlankWithPlaceholders) return ShowEmpty();
    // There is a value but no binary data, so the text is tried as a reference. A value that is
    // not text is passed on as an empty string, which ends as an empty caption.
    if (source.data.IsEmpty()) return LoadFileReference(source.value.GetDataType() == Quarn::DBData::kTypeText
                                                            ? source.value.GetAsText()
                                                            : unistring());
    LoadBinaryData(source.data);
}

// Chooses the loader by the type of the first stream. Types without a branch of their own are
// still shown as a picture if a JPEG stream lies beside them.
void ContainerRenderer::LoadBinaryData(const DBBinaryData& data) {
    const QuadChar type = data.GetStream(0).type;
    mContentType = type;
    if (type == QuadChar::kType_PDF) {
        LoadPDF(data);
    } else if (StreamTypes::IsImageType(type)) {
        LoadImage(data);
    } else if (type == QuadChar::kType_FILE || StreamTypes::IsAudioType(type) || StreamTypes::IsVideoType(type)) {
        ShowFileNameAndIcon(StoredName(data), StoredName(data));
    } else if (type == QuadChar::kType_snd) {
        // ShowStandardIcon leaves the content kind alone, so it has to be set here; otherwise the
        // fallback at the end would replace the sound icon with a file icon.
        if (!ShowStandardIcon(kSoundIconKind)) mContentKind = kNothing;
        else mContentKind = kPicture;
    } else if (type == StreamTypes::kType_EMBO) {
        LoadStreamAsPicture(data, QuadChar::kType_JPEG);
    } else if (type == QuadChar::kType_TEXT) {
        // Setting kNothing, rather than leaving the kind unset, keeps text from being shown as a
        // file by the fallback below.
        mContentKind = kNothing;
    } else if (data.FindStream(QuadChar::kType_JPEG) >= 0) {
        LoadStreamAsPicture(data, QuadChar::kType_JPEG);
    }
    // Reached when no branch fitted or when the picture bytes could not be decoded. Content that
    // has already settled on an icon, an error caption or nothing has another kind and is left as
    // it is.
    if (mContentKind == kNotLoaded) ShowFileNameAndIcon(StoredName(data), StoredName(data));
}

// Tries the PNG preview before the JPEG one. A preview that ends in a waiting icon or an error
// caption also counts as handled, so the second is tried only if the first is absent or does not
// decode.
void ContainerRenderer::LoadPDF(const DBBinaryData& data) {
    // Pages are drawn from their previews: there is no PDF renderer here.
    for (QuadChar preview : {QuadChar::kType_PNG, QuadChar::kType_JPEG})
        if (data.FindStream(preview) >= 0 && LoadStreamAsPicture(data, preview)) return;
    ShowFileNameAndIcon(StoredName(data), StoredName(data));
}

// Formats that cannot be decoded directly go to their previews: EPS to a drawing, then TIFF, then
// JPEG, and PICT to JPEG alone. Other image types are handed to LoadPicture.
void ContainerRenderer::LoadImage(const DBBinaryData& data) {
    if (!CanDisplayPictures()) return ShowFileNameAndIcon(StoredName(data), StoredName(data));
    const QuadChar type = mContentType;
    bool loaded = false;
    if (type == QuadChar::kType_EPS || type == StreamTypes::kType_EPSF) {
        // No EPS interpreter: a platform that has one makes the image; else the previews.
        std::vector<uint8_t> bytes;
        // ProContainerRenderer gives no image for types other than kType_META, so with it EPS goes
        // on to the previews below.
        if (!data.GetData(type, bytes).IsError()) {
            if (IImage::Ptr image = CreateImageFromPicture(bytes, type, mObjectRect.Size())) {
                mPicture = image;
                mNaturalSize = {double(image->GetWidth()), double(image->GetHeight())};
                mContentKind = kPicture;
                LayoutFrames();
                return;
            }
        }
        loaded = data.FindStream(QuadChar::kType_META) >= 0 && LoadMetafile(data);
        for (QuadChar preview : {StreamTypes::kType_TIFF, QuadChar::kType_JPEG})
            if (!loaded && data.FindStream(preview) >= 0) loaded = LoadStreamAsPicture(data, preview);
    } else if (type == QuadChar::kType_META) {
        loaded = LoadMetafile(data);
    } else if (type == QuadChar::kType_PICT) {
        loaded = data.FindStream(QuadChar::kType_JPEG) >= 0 && LoadStreamAsPicture(data, QuadChar::kType_JPEG);
    } else {
        loaded = LoadPicture(data, QuadChar::kType_None == type ? QuadChar::kType_None : type);
    }
    // The kind is tested too because a loader may have settled the content without producing a
    // picture.
    if (!loaded && mContentKind == kNotLoaded) ShowFileNameAndIcon(StoredName(data), StoredName(data));
}

// Shows a recorded drawing. Printing that accepts drawings keeps the recorded bytes for Draw to
// replay; otherwise the drawing is rendered to an image, or a JPEG preview stands in. False means
// that neither worked and nothing has been settled.
bool ContainerRenderer::LoadMetafile(const DBBinaryData& data) {
    const Quarn::PictureHeader::Dimensions dimensions = data.GetDimensions();
    std::vector<uint8_t> bytes;
    if (mSource.printMode && mSource.printTakesMetafiles) {
        const DBError error = data.GetData(QuadChar::kType_META, bytes);
        // Data still on its way is a settled result, not a failure: returning true keeps the
        // callers from putting a file icon over the waiting icon.
        if (error.GetError() == DBBinaryData::kDataNotYetAvailable) {
            if (!ShowStandardIcon(kWaitingIconKind)) mContentKind = kNothing;
            else mContentKind = kWaitingIcon;
            return true;
        }
        if (!error.IsError()) {
            mMetafile = std::move(bytes);
            mNaturalSize = {double(dimensions.width), double(dimensions.height)};
            // The stored dimensions may be absent; the page size recorded in the drawing then
            // stands in. Without a natural size Draw would paint nothing.
            if (dimensions.IsEmpty()) {
                int32_t width = 0, height = 0;
                if (XWinMetafileRecorder::ReadPageSize(mMetafile, width, height)) mNaturalSize = {double(width), double(height)};
            }
            mContentKind = kPicture;
            LayoutFrames();
            return true;
        }
    }
    // Small objects take a preview of 64 pixels or more as it is rather than
    // decoding a whole drawing for a few units.
    std::vector<uint8_t> preview;
    const bool hasPreview = !data.GetData(QuadChar::kType_JPEG, preview).IsError();
    const int32_t previewHeight = hasPreview ? Quarn::PictureHeader::ReadDimensions(preview).height : 0;
    // An object 20 high with a preview 96 high uses the preview. With a preview 48 high, or an
    // object 32 high or more, the drawing itself is rendered.
    if (mObjectRect.height >= 32 || !hasPreview || previewHeight < 64) {
        const DBError error = data.GetData(QuadChar::kType_META, bytes);
        if (error.GetError() == DBBinaryData::kDataNotYetAvailable) {
            mContentKind = ShowStandardIcon(kWaitingIconKind) ? kWaitingIcon : kNothing;
            return true;
        }
        if (!error.IsError()) {
            CoordSize size = {double(dimensions.width), double(dimensions.height)};
            int32_t pageWidth = 0, pageHeight = 0;
            if (dimensions.IsEmpty() && XWinMetafileRecorder::ReadPageSize(bytes, pageWidth, pageHeight))
                size = {double(pageWidth), double(pageHeight)};
            // The image is made for the drawing's full size; the fitting to the object follows and
            // changes only mNaturalSize.
            if (IImage::Ptr image = CreateImageFromPicture(bytes, QuadChar::kType_META, size)) {
                mPicture = image;
                mNaturalSize = size;
                mNaturalSize = ApplyFormat::CalcPictFrame({0, 0, mNaturalSize.width, mNaturalSize.height},
                                                          mObjectRect, mPictureFormat)
                                   .Size();
                mContentKind = kPicture;
                LayoutFrames();
                return true;
            }
        }
    }
    // Also reached when the drawing could not be read or rendered, so a preview of less than 64
    // pixels still serves as the last resort.
    return hasPreview && LoadStreamAsPicture(data, QuadChar::kType_JPEG);
}

bool ContainerRenderer::LoadStreamAsPicture(const DBBinaryData& data, QuadChar type) {
    return LoadPicture(data, type);
}

// Picks between a thumbnail and the full data for one stream type and shows the outcome. True
// means the content is settled, be it a picture, a waiting icon, a file icon or an error caption;
// false means that bytes were found but did not decode, which leaves the fallback to the caller.
bool ContainerRenderer::LoadPicture(const DBBinaryData& data, QuadChar type) {
    if (!CanDisplayPictures()) {
        ShowFileNameAndIcon(StoredName(data), StoredName(data));
        return true;
    }
    if (type == QuadChar::kType_None) type = data.DetermineTypeToThumbnail();
    Quarn::PictureHeader::Dimensions dimensions;
    // The stored dimensions are taken only for the main content type. For a preview stream the
    // size is read from its own header, since the two may differ.
    if (type == mContentType) dimensions = data.GetDimensions();
    if (dimensions.IsEmpty() && data.FindStream(type) >= 0)
        dimensions = Quarn::PictureHeader::ReadDimensions(data.GetStream(data.FindStream(type)).bytes);
    const bool known = !dimensions.IsEmpty();
    CoordSize frame = mObjectRect.Size();
    if (known) {
        frame = ApplyFormat::CalcPictFrame({0, 0, double(dimensions.width), double(dimensions.height)}, mObjectRect,
                                           mPictureFormat)
                    .Size();
        // The natural size is the fitted size of the full picture, so a smaller thumbnail is still
        // shown as large as the picture would be.
        mNaturalSize = frame;
    } else if (type == QuadChar::kType_PDF) {
        frame = {};
    }
    const double scale = mSource.pixelScale > 0 ? mSource.pixelScale : 1;
    // Rounded up so that the thumbnail is not a pixel short: a picture fitted to 100 by 75 at a
    // scale of 1.5 asks for 150 by 113.
    const Quarn::PictureHeader::Dimensions wanted{int32_t(std::ceil(frame.width * scale)),
                                                  int32_t(std::ceil(frame.height * scale))};
    bool useThumbnail = data.ThumbnailMustBeUsed(type);
    if (!useThumbnail) {
        // With a pixel scale of 0 in print mode there is no pixel size to ask for. The full data
        // is then preferred, except for a picture with an orientation of 2 or more that has a
        // usable thumbnail.
        if (mSource.printMode && mSource.pixelScale == 0)
            useThumbnail = data.GetOrientation(type) >= 2 && data.ThumbnailCanBeUsed(type, {1, 1});
        else
            useThumbnail = data.ThumbnailCanBeUsed(type, wanted);
    }
    std::vector<uint8_t> bytes;
    DBError error;
    if (useThumbnail) error = data.GetSuitableThumbnail(type, wanted, bytes);
    const bool fromThumbnail = useThumbnail && !error.IsError();
    // A failed thumbnail normally leads to the full data. Where the file is missing or unreadable,
    // or the data has not arrived, that error is kept and reported instead.
    if (!useThumbnail || error.IsError()) {
        const int32_t code = error.GetError();
        if (useThumbnail && (code == kFileMissing || code == kFileUnreadable ||
                             code == DBBinaryData::kDataNotYetAvailable || code == kHostFileMissing)) {
            // The thumbnail's error stands.
        } else if (type == QuadChar::kType_None || (type == QuadChar::kType_PDF && mSource.isField)) {
            // For a PDF in a field the full data is not tried, because it could not be decoded as
            // a picture; this code leads to the file's name and icon further down.
            error = DBError(kUnsupportedType);
        } else {
            error = data.GetData(type == StreamTypes::kType_EMBO ? QuadChar::kType_JPEG : type, bytes);
        }
    }
    const int32_t code = error.GetError();
    if (!error.IsError()) {
        // A read can succeed and still give no bytes; this is reported as a data error instead of
        // being passed to the decoder.
        if (bytes.empty()) {
            ShowDataError(data, code);
            return true;
        }
        // Puts white behind a PDF page shown in a field, unless the format's kNoWhiteBacking bit
        // is set.
        if (type == QuadChar::kType_PDF && mSource.isField && !(mPictureFormat & kNoWhiteBacking))
            mWhiteBackground = true;
        // A photo's embedded thumbnail carries no orientation mark of its own: the photo's applies.
        return SetPictureFromBytes(bytes, !known, fromThumbnail ? data.GetOrientation(type) : 0);
    }
    if (code == DBBinaryData::kDataNotYetAvailable) {
        const uint64_t host = data.GetHostFileID();
        // A job is scheduled only when another file holds the data and there is a session to run
        // it. The session takes ownership of the job, and just fields add their notifier to it.
        if (host != 0 && host != mSource.fileID && mSource.session) {
            auto job = std::make_unique<NotifyJob>(mSource.file, mSource.baseTableID);
            if (mSource.isField) job->AddNotifier(mSource.notifier);
            mSource.session->ScheduleJob(std::move(job));
        }
        mContentKind = ShowStandardIcon(kWaitingIconKind) ? kWaitingIcon : kNothing;
        return true;
    }
    // A missing or unsupported stream is not a broken file, so the plain name and icon are shown
    // rather than a caption in angle brackets.
    if (code == kUnsupportedType || code == DBBinaryData::kStreamMissing) {
        ShowFileNameAndIcon(StoredName(data), StoredName(data));
        return true;
    }
    ShowDataError(data, code);
    return true;
}

// Members are changed only after the bytes have decoded, so false leaves the earlier content as it
// was. Orientations follow the Exif numbering: 2 to 8 turn or mirror the image, while 0, 1 and
// other values leave it alone.
bool ContainerRenderer::SetPictureFromBytes(const std::vector<uint8_t>& bytes, bool sizeFromImage, int orientation) {
    IImage::Ptr image = PictureCodecs::Decode(bytes);
    if (image && orientation >= 2 && orientation <= 8) image = PictureCodecs::Orient(*image, orientation);
    if (!image) return false;
    mPicture = image;
    // Measured after the turning. When sizeFromImage is false the caller has set mNaturalSize
    // beforehand.
    if (sizeFromImage) mNaturalSize = {double(image->GetWidth()), double(image->GetHeight())};
    mContentKind = kPicture;
    LayoutFrames();
    return true;
}

// Shows the file that the text refers to. Text that does not resolve is shown as it stands, a path
// without a regular file gets an explanation in front, and a file that cannot be shown as a
// picture gets its name and icon.
void ContainerRenderer::LoadFileReference(const unistring& text) {
    Quarn::DBData reference;
    reference.SetAsText(text);
    Quarn::UniversalPath path;
    if (text.empty() || ContainerFileReference::Resolve(reference, mSource.databaseFolder, path).IsError())
        return ShowText(text);
    const std::string native = path.GetPlatformFormat();
    const unistring shown = unistring::FromUTF8(native);
    std::error_code missing;
    if (!std::filesystem::is_regular_file(native, missing))
        return ShowText(ResourceText(1213) + shown);
    const unistring name = path.GetName();
    std::string extension = std::filesystem::path(native).extension().string();
    // The path library keeps the dot, so ".png" is cut to "png" before the type is looked up.
    if (!extension.empty()) extension.erase(0, 1);
    const QuadChar type = StreamTypes::GetTypeFromFileExtension(extension, true);
    mContentType = type;
    // These types are shown by name and icon without their contents being read.
    if (type == QuadChar::kType_PDF || StreamTypes::IsAudioType(type) || StreamTypes::IsVideoType(type))
        return ShowFileNameAndIcon(name, shown);
    std::vector<uint8_t> bytes;
    if (type == QuadChar::kType_META) {
        if (ReadFile(path, bytes)) {
            int32_t pageWidth = 0, pageHeight = 0;
            // A drawing that does not tell its page size is rendered at the size of the object.
            const CoordSize size = XWinMetafileRecorder::ReadPageSize(bytes, pageWidth, pageHeight)
                                       ? CoordSize{double(pageWidth), double(pageHeight)}
                                       : mObjectRect.Size();
            if (IImage::Ptr image = CreateImageFromPicture(bytes, type, size)) {
                mPicture = image;
                mNaturalSize = size;
                mContentKind = kPicture;
                LayoutFrames();
                return;
            }
        }
    } else if (type == QuadChar::kType_EPS || type == StreamTypes::kType_EPSF) {
        if (IImage::Ptr image = LoadImageFromFile(path)) {
            mPicture = image;
            mNaturalSize = {double(image->GetWidth()), double(image->GetHeight())};
            mContentKind = kPicture;
            LayoutFrames();
            return;
        }
    } else if (StreamTypes::IsImageType(type) && ReadFile(path, bytes)) {
        const Quarn::PictureHeader::Dimensions dimensions = Quarn::PictureHeader::ReadDimensions(bytes);
        if (SetPictureFromBytes(bytes, true)) {
            // The size in the file's header takes precedence over that of the decoded image.
            // SetPictureFromBytes has already laid out the frames with the latter, so they must be
            // worked out again.
            if (!dimensions.IsEmpty()) {
                mNaturalSize = {double(dimensions.width), double(dimensions.height)};
                LayoutFrames();
            }
            return;
        }
    }
    // Comes here when a file is too large, cannot be read or does not decode, and for types that
    // are no pictures.
    if (mContentKind == kNotLoaded) ShowFileNameAndIcon(name, shown);
}

void ContainerRenderer::ShowText(const unistring& text) {
    mContentType = QuadChar::kType_TEXT;
    mCaptionLine1 = text;
    mContentKind = kTextOnly;
    LayoutFrames();
}

// Builds a caption in angle brackets: for a missing file stored as "image:ada.png" it is "<",
// resource text 1215, then "ada.png>". Errors other than missing or unreadable show just the name
// between the brackets.
void ContainerRenderer::ShowDataError(const DBBinaryData& data, int32_t error) {
    mContentType = QuadChar::kType_FILE;
    unistring caption = u"<";
    if (error == kFileMissing || error == kHostFileMissing) caption += ResourceText(1215);
    if (error == kFileUnreadable) caption += ResourceText(1216);
    caption += StoredName(data);
    caption += u">";
    mCaptionLine1 = caption;
    ShowFileIcon(StoredName(data));
}

// The name becomes the caption and the path chooses the icon; they differ for file references,
// where the full path is passed.
void ContainerRenderer::ShowFileNameAndIcon(const unistring& name, const unistring& path) {
    mCaptionLine1 = name;
    ShowFileIcon(path);
}

// The caption must be set before this is called, because the layout needs to know whether to leave
// room for it.
void ContainerRenderer::ShowFileIcon(const unistring& path) {
    // Clears the scale bits in the working copy only; mSource.pictureFormat keeps them for
    // IsStale.
    mPictureFormat &= uint16_t(~ApplyFormat::kScaleMask);
    mContentKind = kFileIcon;
    mFileIconMode = true;
    // mFileIconMode reserves the icon's place in this layout, so the caption sits in the same spot
    // even if no icon image is found.
    LayoutFrames();
    if (IImage::Ptr icon = GetFileIconImage(path)) {
        mIcon = icon;
        mSmallIcon = false;
        LayoutFrames();
    }
}

// Shows one of the program's own icons in a 32 unit square. It does not set mContentKind, which
// the caller must do, and it changes nothing when it returns false.
bool ContainerRenderer::ShowStandardIcon(StandardIcon kind) {
    IImage::Ptr icon = GetContentIcon(kind);
    if (!icon) return false;
    mPictureFormat &= uint16_t(~ApplyFormat::kScaleMask);
    mIcon = icon;
    mSmallIcon = true;
    LayoutFrames();
    return true;
}

void ContainerRenderer::ShowSampleData() {
    IImage::Ptr sample = GetContentIcon(kSampleDataKind);
    if (!sample) {
        mContentKind = kNothing;
        return;
    }
    mPicture = sample;
    mNaturalSize = {double(sample->GetWidth()), double(sample->GetHeight())};
    mContentKind = kPicture;
    LayoutFrames();
}

// For a field a placeholder wins over sample data, and sample data over nothing. Objects that are
// not fields have no placeholder.
void ContainerRenderer::ShowEmpty() {
    if (!mSource.isField) {
        if (mShowSampleData || (mSource.isGraphic && mSource.showSampleData)) return ShowSampleData();
        mContentKind = kNothing;
        return;
    }
    if (mSource.placeholderAllowed || (mSource.printsBlankWithPlaceholders && !mSource.placeholder.empty()))
        return ShowPlaceholder();
    if (mShowSampleData) return ShowSampleData();
    mContentKind = kNothing;
}

// The view and the renderer must hold the same placeholder state, since IsStale compares the two.
// An empty placeholder gives an empty caption and does not count as shown.
void ContainerRenderer::ShowPlaceholder() {
    mPlaceholderShown = !mSource.placeholder.empty();
    mCaptionLine1 = mSource.placeholder;
    mContentType = QuadChar::kType_TEXT;
    mContentKind = kTextOnly;
    if (mProxy) mProxy->SetShowsPlaceholder(mPlaceholderShown);
    LayoutFrames();
}

// The placeholder text may stand in for the field's name here, but the placeholder state is not
// set on the view: in layout mode it is only a label.
void ContainerRenderer::ShowFieldName() {
    mContentType = QuadChar::kType_TEXT;
    mCaptionLine1 = mSource.placeholderAllowed && !mSource.placeholder.empty() ? mSource.placeholder
                                                                               : mSource.fieldName;
    mContentKind = kTextOnly;
    LayoutFrames();
}

// Must be called again after a change to the picture, icon, captions, natural size or format,
// because the frames are stored and not worked out while drawing.
void ContainerRenderer::LayoutFrames() {
    FrameInput input;
    input.objectRect = mObjectRect;
    input.format = mPictureFormat;
    input.naturalSize = mNaturalSize;
    input.picture = mPicture || !mMetafile.empty();
    input.iconLayout = mIcon || mFileIconMode;
    input.smallIcon = mSmallIcon;
    input.caption1 = !mCaptionLine1.empty();
    input.caption2 = !mCaptionLine2.empty();
    input.lineHeight = mSource.captionLineHeight;
    // The current frames are passed in because the calculation writes only those it needs; for a
    // picture, the icon and caption frames stay as they were.
    Frames frames{mPictureFrame, mIconFrame, mCaption1Frame, mCaption2Frame, mCaptionsBeside};
    LayoutFrames(input, frames);
    mPictureFrame = frames.picture;
    mIconFrame = frames.icon;
    mCaption1Frame = frames.caption1;
    mCaption2Frame = frames.caption2;
    mCaptionsBeside = frames.captionsBeside;
}

// Places everything from its arguments alone. A picture takes the object to itself; otherwise
// captions go below the icon when the height allows and beside it when it does not.
void ContainerRenderer::LayoutFrames(const FrameInput& in, Frames& out) {
    const CoordRect& object = in.objectRect;
    const double W = object.width, H = object.height;
    if (in.picture) {
        out.picture = ApplyFormat::CalcPictFrame({0, 0, in.naturalSize.width, in.naturalSize.height}, object,
                                                 in.format);
        return;
    }
    const bool has1 = in.caption1, has2 = in.caption2, iconLayout = in.iconLayout;
    if (!iconLayout && !has1 && !has2) return;
    out.captionsBeside = false;
    double h1 = 0, h2 = 0;
    if (iconLayout) {
        if (has1) h1 = in.lineHeight;
        if (has2) h2 = in.lineHeight;
    } else if (has1 && has2) {
        h1 = h2 = std::floor((H - 2) / 2);
    } else {
        h1 = H; // a lone caption, first or second, takes the whole height
    }
    // T is the height the captions need, with a gap of 2 before each one that follows something.
    // An icon with one caption 14 high gives 16, and with two such captions 32.
    double T = h1 != 0 ? (iconLayout ? h1 + 2 : h1) : 0;
    T += h2 != 0 && (iconLayout || has1) ? h2 + 2 : h2;
    if (T == 0) T = 1;
    const bool anyCaption = has1 || has2;
    // The 33 is a margin of 1 and at least 32 for the icon. With T at 16 an object 49 high or more
    // stacks the caption under the icon, while one 48 high puts it at the side.
    if (!anyCaption || T + (iconLayout ? 33 : 0) <= H) {
        double S = in.smallIcon ? 32 : 48;
        // The icon shrinks to the room that is left: in a wide object 60 high with T at 16, a side
        // of 48 becomes 43.
        if (W - 2 < S || H - 1 - T < S) S = std::min(W - 2, H - 1 - T);
        if (iconLayout) {
            const CoordRect block = ApplyFormat::CalcPictFrame({0, 0, S + 2, S + 1 + T}, object, in.format);
            out.icon = {block.x + 1, block.y + 1, S, S};
            const double iconBottom = out.icon.Bottom();
            // A lone caption gets all the height below the icon, not just one line. The lower
            // bound of 0 keeps the height from turning negative when the icon sits at the bottom.
            out.caption1 = {0, iconBottom + 2, W, has2 ? h1 : std::max(0.0, H - iconBottom - 2)};
            out.caption2 = {0, iconBottom + h1 + 4, W, h2};
        } else {
            const CoordRect block = ApplyFormat::CalcPictFrame({0, 0, W, T}, object, in.format);
            out.caption1 = {block.x, block.y, block.width, h1};
            const double top = block.y + h1 - h2;
            out.caption2 = {block.x, top, block.width, block.Bottom() - top};
        }
        return;
    }
    out.captionsBeside = true;
    // Only the horizontal extent of this block matters when there is an icon, as the captions then
    // take the full height H.
    const CoordRect block = ApplyFormat::CalcPictFrame({0, 0, W, h1}, object, in.format);
    out.caption1 = out.caption2 = block;
    if (!iconLayout) {
        if (has1 && has2) {
            const double left = std::floor((block.width - 2) / 2) + 2;
            out.caption2 = {left, block.y, block.Right() - left, block.height};
            out.caption1 = {block.x, block.y, left - 2 - block.x, block.height};
        } else {
            out.captionsBeside = false;
        }
        return;
    }
    double S = in.smallIcon ? 32 : 48;
    // In an object 200 wide and 40 high the side becomes 38, which leaves 1 on each edge.
    if (H < S + 2 || W < S + 2) S = std::min(W, H) - 2;
    out.icon = ApplyFormat::CalcPictFrame({0, 0, S, S}, object, in.format);
    // The format may have centred or right-aligned the icon; it is moved to the left edge to make
    // room for the captions. With a side of 38 it ends at 39 and the first caption starts at 41.
    if (anyCaption) out.icon.x = 1;
    const double iconRight = out.icon.Right();
    if (has1 && has2) {
        const double left2 = iconRight + std::floor(block.width / 2) + 2;
        out.caption2 = {left2, 0, block.Right() - left2, H};
        out.caption1 = {iconRight + 2, 0, left2 - 2 - (iconRight + 2), H};
    } else {
        out.caption1 = out.caption2 = {iconRight + 2, 0, block.Right() - (iconRight + 2), H};
    }
}

// Tries the image types in rising order, so the lowest type that has the name wins. Null stands
// for an unknown name as well as for no current module.
const std::string* ContainerRenderer::FindResourceModuleImage(const std::string& name) {
    const std::shared_ptr<const Quarn::ResourceModule> module = Quarn::ResourceModule::GetCurrent();
    if (!module) return nullptr;
    for (uint32_t type = 0; type < Quarn::ResourceModule::kImageTypeCount; ++type)
        if (const std::string* bytes = module->FindImage(name, type)) return bytes;
    return nullptr;
}

IImage::Ptr ContainerRenderer::LoadImageFromResourceModule(const std::string& name) {
    const std::string* bytes = FindResourceModuleImage(name);
    if (!bytes) return nullptr;
    return PictureCodecs::Decode(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
}

// Gives the stored bytes without decoding them; an empty vector means that the image was not
// found.
std::vector<uint8_t> ContainerRenderer::LoadDataFromResourceModule(const std::string& name) {
    const std::string* bytes = FindResourceModuleImage(name);
    return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>();
}

// Limits the larger side to 1024 and keeps the proportions: 4000 by 1000 becomes 1024 by 256.
// Smaller sizes are not enlarged, except that a side below 1 is raised to 1, which also keeps a
// very thin picture from losing a side.
Quarn::CoordSize ConstrainThumbnailDimensions(CoordSize size) {
    // Twice the largest side stays well inside the picture limits.
    constexpr double kLargestSide = 1024;
    double width = std::max(1.0, double(size.width)), height = std::max(1.0, double(size.height));
    const double larger = std::max(width, height);
    if (larger > kLargestSide) {
        width = std::max(1.0, width * kLargestSide / larger);
        height = std::max(1.0, height * kLargestSide / larger);
    }
    return {width, height};
}

// Renders at twice the requested size, after the limit has been applied. False leaves the output
// untouched, as it is assigned only once the PNG has been encoded.
bool RenderMetafileToPng(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out, int32_t width, int32_t height) {
    int32_t pageWidth = 0, pageHeight = 0;
    // The page size is a divisor in the scale below, so zero or negative values must be turned
    // away here.
    if (width <= 0 || height <= 0 || !XWinMetafileRecorder::ReadPageSize(bytes, pageWidth, pageHeight) ||
        pageWidth <= 0 || pageHeight <= 0)
        return false;
    const CoordSize constrained = ConstrainThumbnailDimensions({double(width), double(height)});
    // Cutting off the fraction cannot give 0, because the limiting above returns sides of at least
    // 1.
    const int W = int(constrained.width), H = int(constrained.height);
    // Made in memory: no file of a fixed name is written for it.
    IImage::Ptr bitmap = IImage::CreateWithSize(2 * W, 2 * H);
    if (!bitmap) return false;
    {
        // The block ends the drawing context's life before the bitmap is encoded.
        RasterGraphics graphics(bitmap.get());
        // Stretches the page over the whole bitmap: a page of 800 by 200 on a bitmap of 2048 by
        // 512 is scaled by 2.56 in both directions.
        graphics.Scale(2.0 * W / pageWidth, 2.0 * H / pageHeight);
        if (!XWinMetafileRecorder::Replay(bytes, graphics)) return false;
    }
    std::vector<uint8_t> png = bitmap->EncodePNG();
    if (png.empty()) return false;
    out = std::move(png);
    return true;
}

IImage::Ptr ProContainerRenderer::CreateImageFromPicture(const std::vector<uint8_t>& bytes, QuadChar type,
                                                         CoordSize size) {
    // Only the program's own recorded drawings are rendered; other picture bytes have no renderer here.
    if (type != QuadChar::kType_META) return nullptr;
    const double scale = GetPixelScale();
    // The size is cut to whole units before scaling, so 100.7 at a scale of 1.5 gives 150. A
    // result of 0 makes the rendering fail and this method return null.
    const auto width = int32_t(double(int32_t(double(size.width))) * scale);
    const auto height = int32_t(double(int32_t(double(size.height))) * scale);
    std::vector<uint8_t> png;
    if (!RenderMetafileToPng(bytes, png, width, height)) return nullptr;
    // The bitmap has twice the pixels that were asked for. Callers in the base class therefore
    // take the natural size from the drawing and not from this image.
    return IImage::CreateFromEncodedRawBits(png.data(), png.size());
}

// Loads the file as container data first, so that a preview found in it can be used. Null covers a
// failed load, empty data and bytes that do not decode.
IImage::Ptr ProContainerRenderer::LoadImageFromFile(const Quarn::UniversalPath& path) {
    DBBinaryData data;
    if (ContainerFileLoading::LoadContainerFileData(data, path, ContainerFileLoading::kInsertPictureUnchanged, false,
                                                    true, nullptr)
            .IsError() ||
        data.IsEmpty())
        return nullptr;
    QuadChar type = data.DetermineTypeToThumbnail();
    // When no type suits a thumbnail, the first stream is tried as it is.
    if (type == QuadChar::kType_None) type = data.GetStream(0).type;
    std::vector<uint8_t> bytes;
    if (data.GetData(type, bytes).IsError()) return nullptr;
    return PictureCodecs::Decode(bytes);
}

IImage::Ptr ProContainerRenderer::GetContentIcon(StandardIcon kind) {
    switch (kind) {
    case kWaitingIconKind:
        return LoadImageFromResourceModule(std::string("deferred") + "_32x32");
    case kSoundIconKind:
        return LoadImageFromResourceModule(std::string("sound") + "_32x32");
    case kSampleDataKind:
        return LoadImageFromResourceModule("SampleData");
    }
    return nullptr;
}

// Maps a file's extension to the name of an icon: "Plan.PDF" gives "FileIcon_document_32x32".
// Names without a known extension get the general "file_32x32".
std::string ProContainerRenderer::GetFileIconName(const unistring& path) {
    // The name comes from the record: only a plain extension is looked up,
    // and only in the program's own table; nothing is made on disk for it.
    const std::string name = path.ToUTF8();
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    std::string extension;
    // The dot must come after the last slash, so "folder.v2/readme" has no extension. Only the
    // part after the last dot counts: "data.tar.gz" gives "gz".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) extension = name.substr(dot + 1);
    constexpr size_t kLongestExtension = 8;
    const bool plain = !extension.empty() && extension.size() <= kLongestExtension &&
                       std::all_of(extension.begin(), extension.end(), [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                       });
    // The extension holds nothing but ASCII letters and digits by now, so this arithmetic lowers
    // the case without depending on the locale.
    if (plain) {
        for (char& c : extension)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        struct Family {
            const char* family;
            std::initializer_list<const char*> extensions;
        };
        static const Family kFamilies[] = {
            {"image", {"png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "svg", "webp", "heic"}},
            {"text", {"txt", "csv", "tab", "md", "rtf", "xml", "json", "html", "htm", "log"}},
            {"document", {"pdf", "doc", "docx", "odt", "xls", "xlsx", "ods", "ppt", "pptx", "odp", "eps"}},
            {"audio", {"wav", "mp3", "aif", "aiff", "m4a", "ogg", "flac", "snd"}},
            {"video", {"mov", "mp4", "avi", "m4v", "mkv", "webm", "mpg", "mpeg"}},
            {"archive", {"zip", "gz", "tgz", "tar", "bz2", "xz", "7z", "rar"}},
        };
        for (const Family& family : kFamilies)
            for (const char* known : family.extensions)
                if (extension == known) return std::string("FileIcon_") + family.family + "_32x32";
    }
    return "file_32x32";
}

// Falls back to the general file icon when the family's icon is not in the resource module, and
// returns null only if that one cannot be loaded either.
IImage::Ptr ProContainerRenderer::GetFileIconImage(const unistring& path) {
    IImage::Ptr icon = LoadImageFromResourceModule(GetFileIconName(path));
    if (!icon) icon = LoadImageFromResourceModule("file_32x32");
    if (!icon) return nullptr;
    // Drawn at the size it shows at, so that it stays sharp on a scaled screen.
    const int side = int(std::ceil(kFileIconSide * GetPixelScale()));
    IImage::Ptr sized = IImage::CreateWithSize(side, side);
    // If the scaled bitmap cannot be made, the icon is returned at its stored size; the frame that
    // Draw uses still sets how large it appears.
    if (!sized) return icon;
    RasterGraphics graphics(sized.get());
    graphics.DrawImage(icon.get(), {0, 0, double(side), double(side)});
    return sized;
}
