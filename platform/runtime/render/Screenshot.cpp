/*
 * Moves pictures between PNG files and ImageData, whose pixels are tightly packed rows of four
 * bytes, through temporary SDL surfaces. Failures fill `error`, which success leaves untouched; a
 * failed load returns a default ImageData.
 */
#include "platform/runtime/render/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <system_error>

namespace rt {

bool SavePng(const std::filesystem::path& file, const ImageData& image, std::string& error) {
    // SDL will read height rows of width * 4 bytes, so the buffer must match exactly: 2 x 3 pixels
    // need 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        error = "cannot write " + file.string() + ": the picture is empty";
        return false;
    }
    // `ec` keeps this from throwing and is not checked; a missing folder shows up as a failed save
    // below.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // The surface borrows the image's pixels, so freeing it leaves them alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = "cannot write " + file.string() + ": " + SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(surface, file.string().c_str()) == 0;
    if (!ok) error = "cannot write " + file.string() + ": " + IMG_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

ImageData LoadPng(const std::filesystem::path& file, std::string& error) {
    ImageData image;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        error = "cannot read " + file.string() + ": " + IMG_GetError();
        return image;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = "cannot read " + file.string() + ": " + SDL_GetError();
        return image;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(size_t(rgba->w) * size_t(rgba->h) * 4);
    SDL_LockSurface(rgba);
    // Rows are copied singly because the surface's pitch may exceed width * 4.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&image.rgba[size_t(y) * size_t(rgba->w) * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

}  // namespace rt
