// The picture checks and decoding of downloaded promotion pictures: any bytes
// give a picture of the size its header claims, or an error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/runtime/services/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto picture = rt::DecodePicture(std::span<const std::uint8_t>(data, size), error);
    if (picture && (picture->width < 1 || picture->height < 1 || picture->width > rt::kMaxPictureSide ||
                    picture->height > rt::kMaxPictureSide ||
                    picture->pixels.size() != size_t(picture->width) * size_t(picture->height) * 4))
        std::abort();
    if (!picture && error.empty()) std::abort();
    return 0;
}
