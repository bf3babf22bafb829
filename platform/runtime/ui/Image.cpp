/*
 * Reflects the image's fields and checks pictures handed over in memory before they replace the
 * file picture.
 */
#include "platform/runtime/ui/Image.h"

#include "platform/runtime/core/Log.h"

namespace rt {

RT_REFLECT(Image) {
    t.Field("picture", &Image::picture);
    t.Field("cornerRadius", &Image::cornerRadius);
    t.Field("preserveAspect", &Image::preserveAspect);
    t.Field("shadow", &Image::shadow);
    t.Field("border", &Image::border);
    t.Field("borderColor", &Image::borderColor);
}

bool Image::SetOverridePicture(std::shared_ptr<const Picture> p) {
    // The sides are checked before the byte count, which is worked out in size_t so that it cannot
    // overflow an int; a 2x2 picture needs exactly 16 bytes. A refused picture leaves the earlier
    // override in place.
    if (!p || p->width <= 0 || p->height <= 0 || p->width > kMaxPictureSide || p->height > kMaxPictureSide ||
        p->pixels.size() != size_t(p->width) * size_t(p->height) * 4) {
        log::Error("A picture of {}x{} with {} bytes cannot be shown", p ? p->width : 0, p ? p->height : 0,
                   p ? p->pixels.size() : 0);
        return false;
    }
    override = std::move(p);
    return true;
}

bool Image::SetOverridePicture(int width, int height, std::vector<uint8_t> rgba) {
    auto p = std::make_shared<Picture>();
    p->width = width;
    p->height = height;
    p->pixels = std::move(rgba);
    return SetOverridePicture(std::move(p));
}

}  // namespace rt
