// deadaxle-icon OUT_DIR: draws the game's icon, a tyre on a broken axle over a
// blood-red plate, at the sizes desktops ask for, in the icon theme's layout
// (OUT_DIR/NxN/apps/deadaxle.png). The picture is a function of the unit square,
// sampled 4 x 4 times per pixel, so every size is drawn fresh instead of scaled
// down from a large one.
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba Over(Rgba top, Rgba under) {
    const float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// Signed distance to a rounded box centred at (cx, cy) with half sizes (hx, hy).
float RoundedBox(float x, float y, float cx, float cy, float hx, float hy, float radius) {
    const float qx = std::abs(x - cx) - hx + radius, qy = std::abs(y - cy) - hy + radius;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The colour at a point of the unit square, y downwards.
Rgba Shade(float x, float y) {
    Rgba out{0, 0, 0, 0};
    // The plate: dark red at the top to near black at the bottom.
    if (RoundedBox(x, y, 0.5f, 0.5f, 0.47f, 0.47f, 0.16f) <= 0) {
        const float t = y;
        out = {0.55f - 0.42f * t, 0.07f - 0.04f * t, 0.06f - 0.03f * t, 1};
    } else {
        return out;
    }
    // The axle: a steel bar across, snapped in the middle and bent down.
    const float bend = x > 0.5f ? (x - 0.5f) * 0.35f : 0.0f;
    if (std::abs(y - (0.42f + bend)) < 0.045f && x > 0.06f && x < 0.94f && std::abs(x - 0.5f) > 0.025f)
        out = Over({0.96f, 0.62f, 0.12f, 1}, out);
    // The tyre: treads on the outer edge, a grey rim and an orange hub.
    const float dx = x - 0.36f, dy = y - 0.58f;
    const float r = std::hypot(dx, dy);
    const float angle = std::atan2(dy, dx);
    const float tread = 0.30f + 0.018f * (std::cos(angle * 16) > 0 ? 1.0f : 0.0f);
    if (r < tread) out = Over({0.09f, 0.09f, 0.1f, 1}, out);
    if (r < 0.17f) out = Over({0.62f, 0.64f, 0.66f, 1}, out);
    if (r < 0.13f) out = Over({0.34f, 0.35f, 0.37f, 1}, out);
    for (int spoke = 0; spoke < 5; ++spoke) {
        const float a = spoke * 2.0f * 3.14159265f / 5;
        const float along = dx * std::cos(a) + dy * std::sin(a), across = -dx * std::sin(a) + dy * std::cos(a);
        if (along > 0 && along < 0.15f && std::abs(across) < 0.022f) out = Over({0.62f, 0.64f, 0.66f, 1}, out);
    }
    if (r < 0.055f) out = Over({0.96f, 0.62f, 0.12f, 1}, out);
    // Three claw marks across the top right.
    for (int claw = 0; claw < 3; ++claw) {
        const float off = claw * 0.075f;
        const float u = (x - 0.62f - off) + (y - 0.14f) * 0.55f;
        if (std::abs(u) < 0.016f && y > 0.1f + off * 0.3f && y < 0.34f + off * 0.3f)
            out = Over({0.93f, 0.9f, 0.84f, 0.92f}, out);
    }
    return out;
}

bool WriteIcon(const std::filesystem::path& file, int size) {
    constexpr int kSamples = 4;
    std::vector<unsigned char> pixels(size_t(size) * size_t(size) * 4);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba c = Shade((px + (sx + 0.5f) / kSamples) / size, (py + (sy + 0.5f) / kSamples) / size);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            unsigned char* p = &pixels[(size_t(py) * size_t(size) + size_t(px)) * 4];
            const float n = kSamples * kSamples;
            auto byte = [](float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
            p[0] = byte(a > 0 ? r / a : 0);
            p[1] = byte(a > 0 ? g / a : 0);
            p[2] = byte(a > 0 ? b / a : 0);
            p[3] = byte(a / n);
        }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return stbi_write_png(file.string().c_str(), size, size, 4, pixels.data(), size * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: deadaxle-icon OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    constexpr std::array kSizes{16, 24, 32, 48, 64, 128, 256, 512};
    for (int size : kSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        if (!WriteIcon(out / folder / "apps" / "deadaxle.png", size)) {
            std::fprintf(stderr, "deadaxle-icon: cannot write %s\n", (out / folder / "apps" / "deadaxle.png").c_str());
            return 1;
        }
    }
    return 0;
}
