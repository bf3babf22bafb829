#include "platform/runtime/ui/Image.h"

#include "platform/runtime/core/Log.h"

namespace rt {

RT_REFLECT(Image) {
    t.Field("picture", &Image::picture);
    t.Field("cornerRadius", &Image::cornerRadius);
    t.Field("preserveAspect", &Image::preserveAspect);
}

bool Image::SetOverridePicture(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        rgba.size() != size_t(width) * size_t(height) * 4) {
        log::Error("A picture of {}x{} with {} bytes cannot be shown", width, height, rgba.size());
        return false;
    }
    auto p = std::make_shared<ui::Picture>();
    p->width = width;
    p->height = height;
    p->rgba = std::move(rgba);
    override = std::move(p);
    return true;
}

}  // namespace rt
