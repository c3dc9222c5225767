#include "layoutmode/commands/ClipboardObjects.h"

#include "dbcore/DBBinaryData.h"
#include "dbcore/DBData.h"
#include "dbcore/DBError.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/commands/LayoutFieldPlacer.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "platkit/XFontMetric.h"
#include "platkit/XScrap.h"
#include "ui/dialogs/ErrorReporting.h"
#include "viewkit/IImage.h"
#include "viewkit/PNGResolution.h"
#include "viewkit/PictureCodecs.h"
#include "web/ContainerDataAccessor.h"

#include <algorithm>
#include <cmath>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

// The alert "This text is too long. It can have at most ^1 characters."
constexpr int32_t kTextTooLongError = 3951;

/// Where a pasted object of the size goes: centred where the layout was last
/// clicked, or near the body's top left when it was not; never above or left
/// of the layout.
CoordRect PastedObjectBounds(OVDocWindow& window, const Quarn::OVLayout& layout, double width, double height) {
    CoordPoint at = window.GetOperations().GetLastClickPoint();
    if (at == CoordPoint{}) {
        const Quarn::LayoutPartList& parts = layout.GetPartList();
        const Quarn::LayoutPart* body = parts.GetPart(parts.FindPart(Quarn::LayoutPart::kBodyPart));
        at = {20 + width / 2, (body ? double(body->GetTop()) : 0) + 20 + height / 2};
    }
    return {std::max(0.0, std::floor(double(at.x) - width / 2)), std::max(0.0, std::floor(double(at.y) - height / 2)),
            width, height};
}

/// An object of the size dropped with its top left at the point, kept
/// inside the layout.
CoordRect PlacedObjectBounds(CoordPoint at, double width, double height) {
    const double limit = 32000;
    const double x = std::isfinite(double(at.x)) ? std::clamp(std::floor(double(at.x)), 0.0, limit) : 0;
    const double y = std::isfinite(double(at.y)) ? std::clamp(std::floor(double(at.y)), 0.0, limit) : 0;
    return {x, y, width, height};
}

/// Adds the object of the type to the layout at the bounds with what its kind
/// starts with, selected alone; none when it cannot be made.
LayoutObject* AddPastedObject(OVDocWindow& window, Quarn::OVLayout& layout, int32_t type, const CoordRect& bounds) {
    const DocViewController* controller = window.GetDocViewController();
    ProLayoutViewController* layoutController = controller ? controller->GetLayoutViewController() : nullptr;
    if (!layoutController) return nullptr;
    if (SelectionViewManager* selection = window.GetSelectionViewManager()) selection->ClearSelection();
    for (const auto& object : layout.GetObjectStore())
        object->Select(false);
    LayoutObject* object = layout.AddObject(type, bounds);
    if (!object) return nullptr;
    if (!layoutController->InitNewLayoutObject(*object, nullptr, type)) {
        (void)layout.GetObjectStore().Remove(object->GetKey());
        return nullptr;
    }
    object->SetBounds(bounds);
    object->Select(true);
    return object;
}

} // namespace

Quarn::unistring TextFromUTF16Clipboard(std::span<const uint8_t> bytes) {
    size_t units = bytes.size() / 2;
    Quarn::unistring text;
    text.resize(units);
    for (size_t i = 0; i < units; ++i)
        text[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
}

Quarn::unistring ReduceCRLFToCR(const Quarn::unistring& text) {
    Quarn::unistring reduced;
    reduced.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        reduced.push_back(text[i]);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    }
    return reduced;
}

bool ReadClipboardTextForObject(Quarn::unistring& text) {
    std::vector<uint8_t> bytes;
    if (XScrap::GetScrap(XScrap::kType_utxt, bytes))
        text = TextFromUTF16Clipboard(bytes);
    else if (XScrap::GetScrap(XScrap::kType_TEXT, bytes))
        text = Quarn::unistring::FromUTF8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    else if (XScrap::GetScrap(XScrap::kType_WTXT, bytes))
        text = TextFromUTF16Clipboard(bytes);
    else
        return false;
    text = ReduceCRLFToCR(text);
    return true;
}

bool HasClipboardTextForObject() {
    return XScrap::TestScrap(XScrap::kType_utxt) || XScrap::TestScrap(XScrap::kType_TEXT) ||
           XScrap::TestScrap(XScrap::kType_WTXT);
}

bool PasteTextAsObject(OVDocWindow& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    Quarn::unistring text;
    if (!layout || !layout->IsOpen() || !ReadClipboardTextForObject(text) || text.empty())
        return false;
    return MakeTextObject(window, text, std::nullopt, false);
}

Quarn::unistring CutTextAtCharacter(const Quarn::unistring& text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = limit;
    // A high surrogate whose low half would be cut off goes with it.
    if (end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
    return Quarn::unistring(text.substr(0, end));
}

bool MakeTextObject(OVDocWindow& window, const Quarn::unistring& given, std::optional<CoordPoint> at, bool cut) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen() || given.empty()) return false;
    if (given.size() > kMaxPastedTextLength && !cut) {
        ReportErrorWithNumber(Quarn::DBError(kTextTooLongError), int64_t(kMaxPastedTextLength));
        return false;
    }
    const Quarn::unistring text = CutTextAtCharacter(given, kMaxPastedTextLength);
    // Sized to the text in the theme's text style: its widest line, and a
    // line height for each line.
    const FieldPlacementMetrics metrics = ReadFieldPlacementMetrics(*layout);
    const XFontMetric font(XMetricsEmulation(), metrics.labelStyle);
    double width = 0;
    size_t lines = 0;
    for (size_t start = 0; start <= text.size(); ++lines) {
        size_t end = text.find(u'\r', start);
        if (end == Quarn::unistring::npos) end = text.size();
        width = std::max(width, double(font.MeasureWidth(Quarn::unistring(text.substr(start, end - start)))));
        start = end + 1;
    }
    width = std::ceil(width + 5);
    const double height = std::ceil(double(lines) * double(metrics.labelLineHeight) + 2);
    const CoordRect bounds = at ? PlacedObjectBounds(*at, width, height) : PastedObjectBounds(window, *layout, width, height);

    LayoutObject* object = AddPastedObject(window, *layout, LayoutObject::kTextObject, bounds);
    if (!object) return false;
    object->SetText(text);
    object->SetBounds(bounds);
    RequestLayoutViewUpdate(window);
    return true;
}

double PicturePoints(int pixels, double dotsPerInch) {
    if (!(dotsPerInch >= 1 && dotsPerInch <= 10000)) dotsPerInch = 72;
    return double(pixels) * 72 / dotsPerInch;
}

bool HasClipboardPictureForObject() {
    return XScrap::TestScrap(Quarn::QuadChar::kType_PNG) || XScrap::TestScrap(Quarn::QuadChar::kType_JPEG);
}

bool PastePictureAsObject(OVDocWindow& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    // A PNG keeps what a JPEG of the same picture lost: it is taken first.
    Quarn::QuadChar type = Quarn::QuadChar::kType_PNG;
    std::vector<uint8_t> bytes;
    if (!layout || !layout->IsOpen()) return false;
    if (!XScrap::GetScrap(type, bytes)) {
        type = Quarn::QuadChar::kType_JPEG;
        if (!XScrap::GetScrap(type, bytes)) return false;
    }
    return MakePictureObject(window, type, std::move(bytes), std::nullopt);
}

bool MakePictureObject(OVDocWindow& window, Quarn::QuadChar type, std::vector<uint8_t> bytes,
                       std::optional<CoordPoint> at) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsOpen()) return false;
    if (type != Quarn::QuadChar::kType_PNG && type != Quarn::QuadChar::kType_JPEG) return false;
    if (bytes.empty() || bytes.size() > Quarn::GraphicLayoutObject::kMaxPictureBytes) return false;
    const IImage::Ptr image = type == Quarn::QuadChar::kType_PNG
                                  ? IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size())
                                  : PictureCodecs::Decode(bytes, type);
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) return false;
    double dpiX = 72, dpiY = 72;
    if (type == Quarn::QuadChar::kType_PNG)
        (void)ReadPNGResolution(bytes.data(), bytes.size(), dpiX, dpiY);
    else
        (void)PictureCodecs::ReadJPEGResolution(bytes, dpiX, dpiY);
    // Whole points, up; a resolution stated per metre misses a round number
    // of dots per inch by a hair (11811 per metre is 299.9994 per inch),
    // which does not make a point more.
    const double width = std::ceil(PicturePoints(image->GetWidth(), dpiX) - 0.01);
    const double height = std::ceil(PicturePoints(image->GetHeight(), dpiY) - 0.01);
    const CoordRect bounds =
        at ? PlacedObjectBounds(*at, width, height) : PastedObjectBounds(window, *layout, width, height);
    // The picture is placed as a container's content is: a pasted or
    // dropped picture is the content of a fresh container value.
    const DocViewController* controller = window.GetDocViewController();
    ProLayoutViewController* layoutController = controller ? controller->GetLayoutViewController() : nullptr;
    if (!layoutController) return false;
    Quarn::DBBinaryData data;
    data.AddStream(type, std::move(bytes));
    Quarn::DBData value;
    data.StoreInto(value);
    if (SelectionViewManager* selection = window.GetSelectionViewManager()) selection->ClearSelection();
    for (const auto& other : layout->GetObjectStore())
        other->Select(false);
    constexpr int32_t kFromPastedData = 7;
    LayoutObject* object = nullptr;
    if (ContainerDataAccessor(value, nullptr).CreateGraphicObject(kFromPastedData, layout, bounds, &object).IsError() ||
        !object)
        return false;
    if (!layoutController->InitNewLayoutObject(*object, nullptr, LayoutObject::kGraphicObject)) {
        (void)layout->GetObjectStore().Remove(object->GetKey());
        return false;
    }
    object->SetBounds(bounds);
    object->Select(true);
    RequestLayoutViewUpdate(window);
    return true;
}
