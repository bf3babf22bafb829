// A filled rect: plain colour, or a picture tinted by the colour. The picture is a
// file under assets (PNG or JPEG, decoded when first drawn), or an override picture
// handed over in memory, such as a downloaded promotion (rt::Picture).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/services/Picture.h"
#include "platform/runtime/ui/Graphic.h"

namespace rt {

class Image : public Graphic {
    RT_TYPE(Image, Graphic)
public:
    std::string picture;        // path under assets ("ui/coin.png"); empty: plain colour
    float cornerRadius = 0;     // canvas units
    bool preserveAspect = false;
    // Depth, for panels and tiles: a soft shadow falling this far below the rect,
    // and a border of this width in `borderColor` (canvas units; 0: none).
    float shadow = 0;
    float border = 0;
    Color borderColor{1, 1, 1, 0.14f};

    // Shows these pixels (RGBA, top row first) instead of `picture`, such as a
    // downloaded picture. False (and nothing changes) when the size does not match
    // the bytes or is out of bounds.
    bool SetOverridePicture(std::shared_ptr<const Picture> pixels);
    bool SetOverridePicture(int width, int height, std::vector<uint8_t> rgba);
    void ClearOverridePicture() { override.reset(); }
    std::shared_ptr<const Picture> overridePicture() const { return override; }

private:
    std::shared_ptr<const Picture> override;
};

}  // namespace rt
