// Writing pictures to PNG files (through SDL_image): screenshots and test output.
#pragma once

#include <filesystem>
#include <string>

#include "platform/runtime/render/TextureData.h"

namespace rt {

// Writes an RGBA picture (top row first). Creates the folder when missing. False
// with a message naming the file on failure.
bool SavePng(const std::filesystem::path& file, const ImageData& image, std::string& error);

// Reads a PNG into RGBA (top row first); empty with a message on failure.
ImageData LoadPng(const std::filesystem::path& file, std::string& error);

}  // namespace rt
