// Procedural textures for ground, walls and props, generated on the CPU. They tile
// seamlessly; a material's colour tints them. The first kinds are grey patterns;
// the ground kinds carry their own colours (linear values, meant for a white or
// lightly tinted material) and cover several metres per tile, so that their patches
// of grass, stains and puddles read as variety rather than as a repeat.
//
// Alpha is the surface's dryness: 1 everywhere but in puddles, where a lower value
// makes the surface glossy (the lit shader raises its smoothness there).
#pragma once

#include <cstdint>
#include <vector>

namespace rt {

enum class TextureKind { None, Checker, Noise, Bricks, Stripes, Meadow, Asphalt, Mud, Concrete };
inline constexpr int kTextureKinds = int(TextureKind::Concrete) + 1;

struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first
};

// A square texture of `size` pixels (a power of two). None gives plain white.
ImageData MakeTexture(TextureKind kind, int size = 256);

// The size the renderer generates a kind at: the ground kinds span metres per
// tile and need more pixels to stay sharp near the camera.
int TextureSize(TextureKind kind);

}  // namespace rt
