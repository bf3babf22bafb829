#include "platform/runtime/render/TextureData.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/core/Math.h"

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

// Display colour to the linear value the shader multiplies with.
Vec3 Lin(float r, float g, float b) { return glm::pow(Vec3(r, g, b), Vec3(2.2f)); }

Vec3 Mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

float Step(float edge0, float edge1, float x) { return Smooth(std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f)); }

// A pattern's value at one point: colour and dryness (1: dry, lower: wet).
struct Texel {
    Vec3 rgb{1};
    float dry = 1;
};

Texel Grey(float value) { return {Vec3(value), 1}; }

// Round stones scattered on a lattice of `cells` per tile: how much of a stone
// covers the point (0..1).
float Pebbles(float u, float v, int cells, float share, uint32_t seed) {
    const float x = u * float(cells), y = v * float(cells);
    const int cx = int(std::floor(x)), cy = int(std::floor(y));
    if (Lattice(cx, cy, cells, seed) > share) return 0;
    const float ox = 0.3f + 0.4f * Lattice(cx, cy, cells, seed + 1), oy = 0.3f + 0.4f * Lattice(cx, cy, cells, seed + 2);
    const float r = 0.12f + 0.12f * Lattice(cx, cy, cells, seed + 3);
    const float d = std::hypot(x - float(cx) - ox, y - float(cy) - oy);
    return 1 - Step(r * 0.7f, r, d);
}

// Thin dark lines along a contour of the noise, where `where` allows them.
float Cracks(float u, float v, uint32_t seed) {
    const float n = (ValueNoise(u, v, 5, seed) + 0.5f * ValueNoise(u, v, 11, seed + 1)) / 1.5f;
    const float line = 1 - Step(0.0f, 0.018f, std::abs(n - 0.5f));
    const float where = Step(0.5f, 0.6f, Fbm(u, v, 2, seed + 2));
    return line * where;
}

// Bare dirt with patches of grass, some of it dried out, and small stones.
Texel Meadow(float u, float v, float wetness) {
    const float fine = ValueNoise(u, v, 96, 25);
    const float grain = Lattice(int(u * 512), int(v * 512), 512, 27);
    const float patches = Fbm(u, v, 2, 21) + 0.08f * (fine - 0.5f);
    const float grass = Step(0.5f, 0.56f, patches);
    const float dried = Step(0.45f, 0.6f, Fbm(u, v, 4, 23));
    Vec3 dirt = Mix(Lin(0.42f, 0.33f, 0.22f), Lin(0.6f, 0.5f, 0.35f), Fbm(u, v, 16, 29));
    dirt = Mix(dirt, Lin(0.66f, 0.62f, 0.55f), Pebbles(u, v, 48, 0.35f, 31));
    Vec3 green = Mix(Lin(0.22f, 0.36f, 0.12f), Lin(0.38f, 0.52f, 0.2f), fine);
    green = Mix(green, Lin(0.55f, 0.52f, 0.28f), dried * 0.7f);
    Texel t;
    t.rgb = Mix(dirt, green, grass) * (0.82f + 0.18f * grain);
    if (wetness > 0) {
        // Puddles in the low parts of the dirt, with a dark damp rim.
        const float low = Fbm(u, v, 3, 41);
        const float puddle = Step(0.6f, 0.63f, low) * (1 - grass);
        const float damp = Step(0.53f, 0.6f, low);
        t.rgb *= 1 - 0.35f * damp - 0.3f * puddle;
        t.dry = 1 - wetness * (0.9f * puddle + 0.25f * damp);
    }
    return t;
}

// Worn asphalt: dark aggregate, stains, cracks and squares of newer patching.
Texel Asphalt(float u, float v) {
    const float grain = Lattice(int(u * 512), int(v * 512), 512, 51);
    const float stains = Fbm(u, v, 3, 53);
    float value = 0.22f * (0.85f + 0.3f * stains) * (0.85f + 0.3f * grain);
    const int cells = 4;
    const int cx = int(u * cells), cy = int(v * cells);
    const float px = u * cells - float(cx), py = v * cells - float(cy);
    // Now and then a patched repair, a little darker and without cracks, of its own size and place in its cell.
    const float x0 = 0.05f + 0.35f * Lattice(cx, cy, cells, 56), y0 = 0.05f + 0.35f * Lattice(cx, cy, cells, 58);
    const float w = 0.25f + 0.3f * Lattice(cx, cy, cells, 60), h = 0.2f + 0.35f * Lattice(cx, cy, cells, 62);
    if (Lattice(cx, cy, cells, 55) > 0.88f && px > x0 && px < x0 + w && py > y0 && py < y0 + h)
        value *= 0.84f;
    else
        value *= 1 - 0.65f * Cracks(u, v, 57);
    value += 0.25f * Pebbles(u, v, 128, 0.12f, 59) * (0.5f + 0.5f * grain);
    return Grey(value);
}

// Cast concrete panels: two joints per tile each way, tie holes, weathering.
float Concrete(float u, float v, float grain) {
    const float fu = u * 2 - std::floor(u * 2), fv = v * 2 - std::floor(v * 2);
    // Joints straddle the panel edges, so the tile's border falls inside one.
    const float edge = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
    const float joint = edge < 0.007f ? 0.6f : 1;
    const float hole = (std::hypot(fu - 0.25f, fv - 0.5f) < 0.02f || std::hypot(fu - 0.75f, fv - 0.5f) < 0.02f) ? 0.55f : 1;
    const float weather = 0.78f + 0.22f * Fbm(u, v, 4, 61);
    return joint * hole * weather * (0.92f + 0.08f * grain);
}

Texel Pattern(TextureKind kind, float u, float v) {
    const float grain = Fbm(u, v, 8, 7);
    switch (kind) {
        case TextureKind::None: return Grey(1);
        case TextureKind::Checker: {
            // Two by two squares per tile, slightly worn.
            const bool odd = (int(u * 2) + int(v * 2)) % 2 == 1;
            return Grey((odd ? 0.72f : 1.0f) * (0.9f + 0.1f * grain));
        }
        case TextureKind::Noise: return Grey(0.62f + 0.38f * grain);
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
            if (joint) return Grey(0.45f + 0.1f * grain);
            const float brick = Lattice(int(index), int(row), int(columns), 3);
            return Grey((0.78f + 0.17f * brick) * (0.88f + 0.12f * grain));
        }
        case TextureKind::Stripes: {
            // Hazard-style diagonal bands.
            float s = (u + v) * 2;
            s -= std::floor(s);
            return Grey((s < 0.5f ? 1.0f : 0.35f) * (0.92f + 0.08f * grain));
        }
        case TextureKind::Meadow: return Meadow(u, v, 0);
        case TextureKind::Mud: {
            // The meadow after rain: darker, muddier, with puddles.
            Texel t = Meadow(u, v, 1);
            t.rgb *= Vec3(0.8f, 0.78f, 0.76f);
            return t;
        }
        case TextureKind::Asphalt: return Asphalt(u, v);
        case TextureKind::Concrete: return Grey(Concrete(u, v, grain));
    }
    return Grey(1);
}

}  // namespace

ImageData MakeTexture(TextureKind kind, int size) {
    ImageData image;
    image.width = image.height = size;
    image.rgba.resize(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size), v = (float(y) + 0.5f) / float(size);
            const Texel t = Pattern(kind, u, v);
            const auto byte = [](float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)); };
            uint8_t* p = &image.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = byte(t.rgb.x);
            p[1] = byte(t.rgb.y);
            p[2] = byte(t.rgb.z);
            p[3] = byte(t.dry);
        }
    return image;
}

int TextureSize(TextureKind kind) {
    switch (kind) {
        case TextureKind::Meadow:
        case TextureKind::Mud:
        case TextureKind::Asphalt: return 512;
        default: return 256;
    }
}

}  // namespace rt
