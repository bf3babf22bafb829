// Procedural textures for ground, walls and props, generated on the CPU. They are
// grey patterns that tile seamlessly; a material's colour tints them.
#pragma once

#include <cstdint>
#include <vector>

namespace rt {

enum class TextureKind { None, Checker, Noise, Bricks, Stripes };

struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first
};

// A square texture of `size` pixels (a power of two). None gives plain white.
ImageData MakeTexture(TextureKind kind, int size = 256);

}  // namespace rt
