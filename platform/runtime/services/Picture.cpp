// Decoding goes through SDL2_image's typed loaders only: the content-sniffing
// loader would also run its SVG, XCF and PCX readers on whatever a server sends.
#include "platform/runtime/services/Picture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

#include <fmt/format.h>

namespace rt {
namespace {

constexpr std::uint8_t kPngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more shifted by
// 24 would not fit.
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
int BigEndian16(const std::uint8_t* p) { return p[0] << 8 | p[1]; }

// Wide enough for any unsigned 32-bit PNG side, so a huge value stays positive and fails the upper
// limit instead of turning negative.
struct Size {
    long long width = 0, height = 0;
};

// The first chunk of a PNG must be IHDR: length 13, then width and height.
bool PngSize(std::span<const std::uint8_t> b, Size& size, std::string& error) {
    // 24 bytes cover all that is read here: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then 4 each for width and height.
    if (b.size() < 24 || BigEndian32(&b[8]) != 13 || std::memcmp(&b[12], "IHDR", 4) != 0) {
        error = "a PNG without its header";
        return false;
    }
    size = {BigEndian32(&b[16]), BigEndian32(&b[20])};
    return true;
}

// Walks the JPEG markers up to the first start-of-frame, which holds the size.
bool JpegSize(std::span<const std::uint8_t> b, Size& size, std::string& error) {
    // Starts behind the two-byte start-of-image marker, which DetectPictureFormat has already
    // matched.
    size_t i = 2;
    while (i + 1 < b.size()) {
        if (b[i] != 0xff) break;
        const std::uint8_t marker = b[i + 1];
        if (marker == 0xff) {  // fill byte
            ++i;
            continue;
        }
        i += 2;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length
        if (marker == 0xd9 || marker == 0xda) break;  // end of image or scan before any frame
        if (i + 2 > b.size()) break;
        // The length counts its own two bytes but not the marker, so adding it to `i` lands on the
        // next marker. A value below 2 is therefore invalid.
        const int length = BigEndian16(&b[i]);
        if (length < 2) break;
        // C4, C8 and CC lie in the frame range but are not frames (Huffman tables, a reserved
        // marker, arithmetic coding conditions).
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (length < 7 || i + 7 > b.size()) break;
            // After the length come one byte of precision, then height before width. For 00 11 08
            // 01 E0 02 80, bytes 3 and 4 give 0x01E0 = 480 high, and bytes 5 and 6 give 0x0280 =
            // 640 wide.
            size = {BigEndian16(&b[i + 5]), BigEndian16(&b[i + 3])};
            return true;
        }
        i += size_t(length);
    }
    error = "a JPEG without a frame header";
    return false;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

PictureFormat DetectPictureFormat(std::span<const std::uint8_t> b) {
    if (b.size() >= 8 && std::memcmp(b.data(), kPngMagic, 8) == 0) return PictureFormat::Png;
    if (b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff) return PictureFormat::Jpeg;
    return PictureFormat::Unknown;
}

// Takes the size from the header, checks it, decodes, then copies into a tightly packed RGBA
// buffer. Each failure sets `error` and returns null.
std::shared_ptr<Picture> DecodePicture(std::span<const std::uint8_t> bytes, std::string& error) {
    const PictureFormat format = DetectPictureFormat(bytes);
    Size size;
    switch (format) {
    case PictureFormat::Png:
        if (!PngSize(bytes, size, error)) return nullptr;
        break;
    case PictureFormat::Jpeg:
        if (!JpegSize(bytes, size, error)) return nullptr;
        break;
    case PictureFormat::Unknown: error = "not a PNG or JPEG picture"; return nullptr;
    }
    // Must come before the loader, which allocates for the full size. At the limit, 4096 x 4096 x
    // 4 bytes make 64 MiB of RGBA.
    if (size.width < 1 || size.height < 1 || size.width > kMaxPictureSide || size.height > kMaxPictureSide) {
        error = fmt::format("a picture of {}x{} (at most {} on each side)", size.width, size.height, kMaxPictureSide);
        return nullptr;
    }

    // The stream reads straight from `bytes` without copying, so the caller's buffer has to stay
    // alive until the stream is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return nullptr;
    }
    SurfacePtr decoded(format == PictureFormat::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw));
    // The typed loaders leave the stream open; closing it before the null check covers the failed
    // decode as well.
    SDL_RWclose(rw);
    if (!decoded) {
        error = fmt::format("a damaged {} picture: {}", format == PictureFormat::Png ? "PNG" : "JPEG", SDL_GetError());
        return nullptr;
    }
    if (decoded->w != size.width || decoded->h != size.height) {
        error = "a picture whose size differs from its header";
        return nullptr;
    }
    // RGBA32 means the bytes R, G, B, A in memory order on either endianness, which is the layout
    // Picture promises.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        error = SDL_GetError();
        return nullptr;
    }

    auto pic = std::make_shared<Picture>();
    pic->width = rgba->w;
    pic->height = rgba->h;
    const size_t row = size_t(rgba->w) * 4;
    pic->pixels.resize(row * size_t(rgba->h));
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    // Copied row by row because the surface's pitch may include padding, while `pixels` has none:
    // a width of 3 takes exactly 12 bytes per row.
    for (int y = 0; y < rgba->h; ++y) std::memcpy(&pic->pixels[size_t(y) * row], src + size_t(y) * size_t(rgba->pitch), row);
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    return pic;
}

}  // namespace rt
