/*
 * Finds a named image in the current resource module and decodes it, holding the module by shared
 * pointer so that its bytes outlive the decoding.
 */
#include "layout/render/ResourceImages.h"

#include "basekit/ResourceModule.h"

IImage::Ptr LoadImageFromResourceModule(const std::string& name) {
    const std::shared_ptr<const Quarn::ResourceModule> module = Quarn::ResourceModule::GetCurrent();
    if (!module) return nullptr;
    const std::string* bytes = module->Find(Quarn::ResourceModule::Kind::kImage, name);
    return bytes ? IImage::CreateFromEncodedRawBits(bytes->data(), bytes->size()) : nullptr;
}
