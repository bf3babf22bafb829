#include "platform/runtime/render/TextureData.h"

#include <algorithm>
#include <cmath>

namespace rt {
namespace {

// A hash of integer lattice coordinates to 0..1, wrapped with `period` so that the
// noise tiles.
float Lattice(int x, int y, int period, uint32_t seed) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xffffff) / float(0xffffff);
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

// Value noise in 0..1 with `period` cells across the texture.
float ValueNoise(float u, float v, int period, uint32_t seed) {
    const float x = u * float(period), y = v * float(period);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = Smooth(x - float(x0)), fy = Smooth(y - float(y0));
    const float a = Lattice(x0, y0, period, seed), b = Lattice(x0 + 1, y0, period, seed);
    const float c = Lattice(x0, y0 + 1, period, seed), d = Lattice(x0 + 1, y0 + 1, period, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

// Several octaves of value noise, 0..1.
float Fbm(float u, float v, int basePeriod, uint32_t seed) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int octave = 0; octave < 5; ++octave) {
        sum += amplitude * ValueNoise(u, v, basePeriod << octave, seed + uint32_t(octave));
        total += amplitude;
        amplitude *= 0.5f;
    }
    return sum / total;
}

float Pattern(TextureKind kind, float u, float v) {
    const float grain = Fbm(u, v, 8, 7);
    switch (kind) {
        case TextureKind::None: return 1;
        case TextureKind::Checker: {
            // Two by two squares per tile, slightly worn.
            const bool odd = (int(u * 2) + int(v * 2)) % 2 == 1;
            return (odd ? 0.72f : 1.0f) * (0.9f + 0.1f * grain);
        }
        case TextureKind::Noise: return 0.62f + 0.38f * grain;
        case TextureKind::Bricks: {
            // Four courses per tile, every other course shifted by half a brick.
            const float rows = 4, columns = 2;
            const float row = std::floor(v * rows);
            const float bx = u * columns + (int(row) % 2 == 1 ? 0.5f : 0);
            const float index = std::floor(bx);
            const float x = bx - index;
            const float y = v * rows - row;
            const float mortar = 0.06f;
            const bool joint = x < mortar * 0.5f || x > 1 - mortar * 0.5f || y < mortar || y > 1 - mortar;
            if (joint) return 0.45f + 0.1f * grain;
            const float brick = Lattice(int(index), int(row), int(columns), 3);
            return (0.78f + 0.17f * brick) * (0.88f + 0.12f * grain);
        }
        case TextureKind::Stripes: {
            // Hazard-style diagonal bands.
            float s = (u + v) * 2;
            s -= std::floor(s);
            return (s < 0.5f ? 1.0f : 0.35f) * (0.92f + 0.08f * grain);
        }
    }
    return 1;
}

}  // namespace

ImageData MakeTexture(TextureKind kind, int size) {
    ImageData image;
    image.width = image.height = size;
    image.rgba.resize(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size), v = (float(y) + 0.5f) / float(size);
            const float value = std::clamp(Pattern(kind, u, v), 0.0f, 1.0f);
            const auto g = uint8_t(std::lround(value * 255));
            uint8_t* p = &image.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = g;
            p[3] = 255;
        }
    return image;
}

}  // namespace rt
