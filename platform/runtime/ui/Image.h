// A filled rect: plain colour, or a picture tinted by the colour. The picture is a
// file under assets (PNG or JPEG, decoded when first drawn), or an override picture
// handed over in memory, such as a downloaded promotion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/ui/Graphic.h"

namespace rt {

namespace ui {
// Pixels in RGBA order, 8 bits each, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
};
}  // namespace ui

class Image : public Graphic {
    RT_TYPE(Image, Graphic)
public:
    std::string picture;        // path under assets ("ui/coin.png"); empty: plain colour
    float cornerRadius = 0;     // canvas units
    bool preserveAspect = false;

    // Shows these pixels instead of `picture`. False (and nothing changes) when the
    // size does not match the bytes or is out of bounds.
    bool SetOverridePicture(int width, int height, std::vector<uint8_t> rgba);
    void ClearOverridePicture() { override.reset(); }
    std::shared_ptr<const ui::Picture> overridePicture() const { return override; }

    static constexpr int kMaxPictureSide = 8192;

private:
    std::shared_ptr<const ui::Picture> override;
};

}  // namespace rt
