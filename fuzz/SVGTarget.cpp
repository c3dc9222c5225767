// The SVG reader: any text read into a document, which is then drawn into a
// small picture, with and without the caller's fill, as a button icon is.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "layout/render/svg/SVGDocument.h"
#include "layout/render/svg/SVGParser.h"
#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SVGParser parser{std::string(Fuzz::AsText(data, size))};
    const std::unique_ptr<SVGDocument> document = parser.Parse();
    if (!document) return 0;
    (void)document->GetIntrinsicSize();
    IImage::Ptr image = IImage::CreateWithSize(24, 24);
    if (!image) Fuzz::Fail("a small picture");
    RasterGraphics graphics(image.get());
    document->DrawInRect(&graphics, {0, 0, 24, 24}, nullptr);
    const SVGFillPaint paint;
    document->DrawInRect(&graphics, {2, 2, 20, 10}, &paint);
    return 0;
}
