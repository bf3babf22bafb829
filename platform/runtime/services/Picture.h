// Pictures for the interface: PNG and JPEG only, decoded to RGBA. The size is read
// from the header and checked before decoding, so a small file that claims a huge
// picture costs nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rt {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, RGBA, top row first
};

enum class PictureFormat { Unknown, Png, Jpeg };

constexpr int kMaxPictureSide = 4096;

// The format by its magic bytes.
PictureFormat DetectPictureFormat(std::span<const std::uint8_t> bytes);

// The picture, or null with `error` saying why (an unknown format, a side above
// kMaxPictureSide, a damaged or truncated file).
std::shared_ptr<Picture> DecodePicture(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace rt
