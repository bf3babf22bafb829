// deadaxle-art ASSETS_DIR FONT: paints the interface's bundled pictures into the
// assets folder: the garage's own promotion tiles (promo/house-*.png, the slots'
// design-time pictures, shown with no network), the weapon shop's icons
// (ui/weapon-*.png) and the stat icons (ui/stat-*.png). Every picture is drawn at
// four times its size and filtered down; titles are set in FONT (the display
// face, Bebas Neue). Run it again after changing a picture below, and commit what
// it writes.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kSuper = 4;  // samples per pixel along each side
constexpr float kPi = 3.14159265f;

struct Rgba {
    float r, g, b, a;
};

Rgba Hex(unsigned rgb, float a = 1) {
    return {float((rgb >> 16) & 255) / 255, float((rgb >> 8) & 255) / 255, float(rgb & 255) / 255, a};
}

Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A canvas in large pixels; shapes are given in final pixels and scaled here.
class Canvas {
public:
    Canvas(int width, int height) : w(width * kSuper), h(height * kSuper), px(size_t(w) * size_t(h), Rgba{0, 0, 0, 0}) {}

    void Put(int x, int y, Rgba c) {
        if (x < 0 || y < 0 || x >= w || y >= h || c.a <= 0) return;
        Rgba& d = px[size_t(y) * size_t(w) + size_t(x)];
        const float a = c.a + d.a * (1 - c.a);
        if (a <= 0) return;
        auto mix = [&](float t, float u) { return (t * c.a + u * d.a * (1 - c.a)) / a; };
        d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), a};
    }
    // Paints every large pixel whose centre (in final pixels) the test accepts.
    void Fill(const std::function<bool(float, float)>& inside, const std::function<Rgba(float, float)>& colour) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float fx = (x + 0.5f) / kSuper, fy = (y + 0.5f) / kSuper;
                if (inside(fx, fy)) Put(x, y, colour(fx, fy));
            }
    }
    void Fill(const std::function<bool(float, float)>& inside, Rgba c) {
        Fill(inside, [c](float, float) { return c; });
    }
    // Coverage of a glyph run, as large pixels, with its colour.
    void Mask(const std::vector<unsigned char>& mask, int mw, int mh, int ox, int oy, Rgba c) {
        for (int y = 0; y < mh; ++y)
            for (int x = 0; x < mw; ++x) {
                const float k = mask[size_t(y) * size_t(mw) + size_t(x)] / 255.0f;
                if (k > 0) Put(ox + x, oy + y, {c.r, c.g, c.b, c.a * k});
            }
    }
    bool Write(const std::filesystem::path& file) const {
        const int fw = w / kSuper, fh = h / kSuper;
        std::vector<unsigned char> out(size_t(fw) * size_t(fh) * 4);
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) {
                float r = 0, g = 0, b = 0, a = 0;
                for (int sy = 0; sy < kSuper; ++sy)
                    for (int sx = 0; sx < kSuper; ++sx) {
                        const Rgba& c = px[size_t(y * kSuper + sy) * size_t(w) + size_t(x * kSuper + sx)];
                        r += c.r * c.a;
                        g += c.g * c.a;
                        b += c.b * c.a;
                        a += c.a;
                    }
                auto byte = [](float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
                unsigned char* p = &out[(size_t(y) * size_t(fw) + size_t(x)) * 4];
                p[0] = byte(a > 0 ? r / a : 0);
                p[1] = byte(a > 0 ? g / a : 0);
                p[2] = byte(a > 0 ? b / a : 0);
                p[3] = byte(a / (kSuper * kSuper));
            }
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        return stbi_write_png(file.string().c_str(), fw, fh, 4, out.data(), fw * 4) != 0;
    }
    int width() const { return w / kSuper; }
    int height() const { return h / kSuper; }

private:
    int w, h;
    std::vector<Rgba> px;
};

float RoundedBox(float x, float y, float cx, float cy, float hx, float hy, float radius) {
    const float qx = std::abs(x - cx) - hx + radius, qy = std::abs(y - cy) - hy + radius;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

bool InPolygon(float x, float y, const std::vector<std::pair<float, float>>& p) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const auto [xi, yi] = p[i];
        const auto [xj, yj] = p[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// The display face, set with a dark outline and a drop shadow so that a title
// reads over any picture.
class Type {
public:
    explicit Type(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), {});
        ok = !data.empty() && stbtt_InitFont(&font, reinterpret_cast<const unsigned char*>(data.data()),
                                             stbtt_GetFontOffsetForIndex(reinterpret_cast<const unsigned char*>(data.data()), 0));
    }
    bool ok = false;

    // Width in final pixels of `text` at a cap height of `size` final pixels.
    float Width(const std::string& text, float size) const {
        const float scale = Scale(size * kSuper);
        float x = 0;
        for (char c : text) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font, c, &advance, &bearing);
            x += advance * scale;
        }
        return x / kSuper;
    }
    // Draws `text` with its left end at x and its baseline at y (final pixels).
    void Draw(Canvas& canvas, const std::string& text, float x, float y, float size, Rgba fill, Rgba edge,
              float edgeWidth) const {
        const float scale = Scale(size * kSuper);
        const int pad = int(edgeWidth * kSuper) + 2;
        const int mw = int(Width(text, size) * kSuper) + 2 * pad, mh = int(size * kSuper * 1.6f) + 2 * pad;
        std::vector<unsigned char> mask(size_t(mw) * size_t(mh), 0);
        const int baseline = pad + int(size * kSuper * 1.3f);
        float pen = float(pad);
        for (char c : text) {
            int advance = 0, bearing = 0, x0, y0, x1, y1;
            stbtt_GetCodepointHMetrics(&font, c, &advance, &bearing);
            stbtt_GetCodepointBitmapBox(&font, c, scale, scale, &x0, &y0, &x1, &y1);
            const int gx = int(pen) + x0, gy = baseline + y0;
            if (x1 > x0 && y1 > y0 && gx >= 0 && gy >= 0 && gx + (x1 - x0) <= mw && gy + (y1 - y0) <= mh) {
                std::vector<unsigned char> glyph(size_t(x1 - x0) * size_t(y1 - y0));
                stbtt_MakeCodepointBitmap(&font, glyph.data(), x1 - x0, y1 - y0, x1 - x0, scale, scale, c);
                for (int yy = 0; yy < y1 - y0; ++yy)
                    for (int xx = 0; xx < x1 - x0; ++xx) {
                        unsigned char& m = mask[size_t(gy + yy) * size_t(mw) + size_t(gx + xx)];
                        m = std::max(m, glyph[size_t(yy) * size_t(x1 - x0) + size_t(xx)]);
                    }
            }
            pen += advance * scale;
        }
        const int ox = int(x * kSuper) - pad, oy = int(y * kSuper) - baseline;
        // Shadow, then the outline as the mask stamped round a circle, then the fill.
        canvas.Mask(mask, mw, mh, ox + int(edgeWidth * kSuper * 0.6f), oy + int(edgeWidth * kSuper * 1.2f),
                    {0, 0, 0, 0.45f});
        const int r = int(edgeWidth * kSuper);
        for (int i = 0; i < 16 && r > 0; ++i) {
            const float a = float(i) / 16 * 2 * kPi;
            canvas.Mask(mask, mw, mh, ox + int(std::cos(a) * r), oy + int(std::sin(a) * r), edge);
        }
        canvas.Mask(mask, mw, mh, ox, oy, fill);
    }

private:
    float Scale(float capPixels) const {
        // Bebas Neue is all capitals: its cap height is about 0.7 of the em.
        return stbtt_ScaleForMappingEmToPixels(&font, capPixels / 0.7f);
    }
    std::vector<char> data;
    stbtt_fontinfo font{};
};

void Gradient(Canvas& c, Rgba top, Rgba bottom) {
    const float h = float(c.height());
    c.Fill([](float, float) { return true; }, [&](float, float y) { return Mix(top, bottom, y / h); });
}

void Disc(Canvas& c, float cx, float cy, float r, Rgba colour) {
    c.Fill([=](float x, float y) { return std::hypot(x - cx, y - cy) <= r; }, colour);
}

void Box(Canvas& c, float x0, float y0, float x1, float y1, float radius, Rgba colour) {
    c.Fill([=](float x, float y) { return RoundedBox(x, y, (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, radius) <= 0; },
           colour);
}

void Polygon(Canvas& c, std::vector<std::pair<float, float>> p, Rgba colour) {
    c.Fill([p = std::move(p)](float x, float y) { return InPolygon(x, y, p); }, colour);
}

// A wheel: tyre, rim and hub.
void Wheel(Canvas& c, float cx, float cy, float r, Rgba tyre, Rgba rim) {
    Disc(c, cx, cy, r, tyre);
    Disc(c, cx, cy, r * 0.55f, rim);
    Disc(c, cx, cy, r * 0.22f, tyre);
}

// The "FREE" ribbon in the top right corner of a tile.
void Badge(Canvas& c, const Type& type, const char* word) {
    const float w = type.Width(word, 11) + 14;
    const float x1 = float(c.width()) - 8, x0 = x1 - w;
    Box(c, x0, 8, x1, 27, 9.5f, Hex(0xFFC233));
    type.Draw(c, word, x0 + 7, 23, 11, Hex(0x2A1A05), Hex(0, 0), 0);
}

void Title(Canvas& c, const Type& type, const std::string& title, const std::string& line, float size) {
    const float h = float(c.height());
    type.Draw(c, title, 14, h - 34, size, Hex(0xFFFFFF), Hex(0x140B06, 0.95f), 2.2f);
    type.Draw(c, line, 15, h - 14, 12, Hex(0xFFD27A), Hex(0x140B06, 0.9f), 1.4f);
}

// Scrap Rally: a buggy over desert dunes at sunset.
void ScrapRally(Canvas& c, const Type& t) {
    Gradient(c, Hex(0xFF9A3C), Hex(0x7A1E2E));
    Disc(c, 250, 62, 34, Hex(0xFFE08A, 0.9f));
    c.Fill([](float x, float y) { return y > 96 + 10 * std::sin(x / 38); }, Hex(0x4A1626));
    c.Fill([](float x, float y) { return y > 118 + 7 * std::sin(x / 23 + 1.5f); }, Hex(0x2A0C18));
    // The buggy: a wedge of a body, a roll cage and two big wheels.
    Polygon(c, {{150, 100}, {168, 84}, {214, 82}, {236, 96}, {240, 108}, {148, 110}}, Hex(0x1B0A10));
    Polygon(c, {{172, 84}, {184, 66}, {206, 66}, {214, 82}, {208, 82}, {202, 71}, {187, 71}, {178, 84}}, Hex(0x1B0A10));
    Wheel(c, 166, 112, 14, Hex(0x120608), Hex(0x6B2A30));
    Wheel(c, 226, 112, 14, Hex(0x120608), Hex(0x6B2A30));
    Badge(c, t, "FREE");
    Title(c, t, "SCRAP RALLY", "RACE THE WASTELAND", 31);
}

// Night Shift: a full moon over a graveyard, a hand breaking the ground.
void NightShift(Canvas& c, const Type& t) {
    Gradient(c, Hex(0x1A2350), Hex(0x3B1B52));
    Disc(c, 236, 58, 36, Hex(0xEDEBD2));
    Disc(c, 224, 50, 7, Hex(0xD6D3B8));
    Disc(c, 248, 70, 5, Hex(0xD6D3B8));
    c.Fill([](float x, float y) { return y > 112 + 6 * std::sin(x / 30); }, Hex(0x0E0B1C));
    for (float x : {40.0f, 118.0f, 286.0f}) {
        Box(c, x - 3, 78, x + 3, 116, 1, Hex(0x0E0B1C));
        Box(c, x - 12, 86, x + 12, 92, 1, Hex(0x0E0B1C));
    }
    Box(c, 160, 86, 186, 118, 10, Hex(0x0E0B1C));  // a headstone
    // The hand: a palm and four fingers reaching up.
    Box(c, 200, 96, 216, 116, 4, Hex(0x0E0B1C));
    for (int i = 0; i < 4; ++i) Box(c, 200.5f + i * 4.2f, 80 + (i == 1 || i == 2 ? -4.0f : 0.0f), 203.5f + i * 4.2f, 100, 1.5f, Hex(0x0E0B1C));
    Box(c, 214, 92, 224, 96, 2, Hex(0x0E0B1C));
    Badge(c, t, "FREE");
    Title(c, t, "NIGHT SHIFT", "SURVIVE TILL DAWN", 31);
}

// Tyre Tower: a leaning stack of tyres on a teal sky.
void TyreTower(Canvas& c, const Type& t) {
    Gradient(c, Hex(0x2FB7A6), Hex(0x0F4B57));
    for (int i = 0; i < 10; ++i) {
        const float x = 40.0f + float(i) * 31, w = 6;
        Box(c, x, 0, x + w, 160, 0, Hex(0xFFFFFF, 0.05f));
    }
    for (int i = 0; i < 6; ++i) {
        const float cy = 118 - float(i) * 15, cx = 232 + float(i) * 3.5f * (i % 2 ? 1 : -1) + float(i) * 1.5f;
        c.Fill([=](float x, float y) { return std::pow((x - cx) / 38, 2) + std::pow((y - cy) / 9, 2) <= 1; }, Hex(0x101418));
        c.Fill([=](float x, float y) { return std::pow((x - cx) / 22, 2) + std::pow((y - cy - 1) / 4, 2) <= 1; },
               Hex(0x3A4650));
    }
    Box(c, 0, 126, 320, 160, 0, Hex(0x0A2E36));
    Badge(c, t, "NEW");
    Title(c, t, "TYRE TOWER", "STACK IT. SMASH IT.", 31);
}

// Horde Highway: a road running to the horizon, a crowd standing on it.
void HordeHighway(Canvas& c, const Type& t) {
    Gradient(c, Hex(0x9ED36A), Hex(0x2F5A1E));
    Box(c, 0, 0, 320, 66, 0, Hex(0xD9F0A8, 0.55f));
    Polygon(c, {{150, 60}, {170, 60}, {290, 160}, {30, 160}}, Hex(0x34363A));
    for (int i = 0; i < 5; ++i) {
        const float y0 = 64 + float(i * i) * 4.2f + float(i) * 6, y1 = y0 + 4 + float(i) * 2.2f;
        const float k0 = (y0 - 60) / 100, k1 = (y1 - 60) / 100;
        Polygon(c, {{160 - 1 - 3 * k0, y0}, {160 + 1 + 3 * k0, y0}, {160 + 1 + 3 * k1, y1}, {160 - 1 - 3 * k1, y1}},
                Hex(0xF2D04A));
    }
    // Figures: a head and a body each, larger as they come near.
    const float figures[][3] = {{138, 74, 0.5f}, {182, 76, 0.55f}, {160, 70, 0.42f}, {122, 88, 0.75f}, {204, 92, 0.8f}};
    for (const auto& f : figures) {
        const float x = f[0], y = f[1], s = f[2];
        Disc(c, x, y - 22 * s, 5 * s, Hex(0x15200F));
        Box(c, x - 6 * s, y - 17 * s, x + 6 * s, y + 6 * s, 3 * s, Hex(0x15200F));
        Box(c, x + 4 * s, y - 15 * s, x + 16 * s, y - 11 * s, 2 * s, Hex(0x15200F));  // an arm reaching out
    }
    Badge(c, t, "FREE");
    Title(c, t, "HORDE HIGHWAY", "FLOOR IT", 31);
}

// The banner: more from the same garage, with the game's tyre.
void Banner(Canvas& c, const Type& t) {
    Gradient(c, Hex(0xB3261E), Hex(0x4A0C0C));
    for (int i = 0; i < 14; ++i) {
        const float x = float(i) * 28 - 20;
        Polygon(c, {{x, 0}, {x + 12, 0}, {x - 8, 80}, {x - 20, 80}}, Hex(0x000000, 0.12f));
    }
    Wheel(c, 38, 40, 26, Hex(0x121212), Hex(0xA8ADB2));
    Disc(c, 38, 40, 4, Hex(0xF29E1F));
    t.Draw(c, "MORE GAMES", 76, 44, 26, Hex(0xFFFFFF), Hex(0x1C0505, 0.95f), 2);
    t.Draw(c, "FROM THE DEAD AXLE GARAGE", 77, 64, 11, Hex(0xFFD27A), Hex(0x1C0505, 0.9f), 1.2f);
}

// Weapon icons: light shapes on a transparent square, with a dark rim, read at
// 48 pixels on the shop's dark rows.
void Spikes(Canvas& c) {
    const Rgba steel = Hex(0xDCE1E6), rim = Hex(0x111418), gold = Hex(0xF2B21B);
    for (int pass = 0; pass < 2; ++pass) {
        const float g = pass == 0 ? 4 : 0;
        const Rgba col = pass == 0 ? rim : steel;
        Box(c, 10 - g, 84 - g, 118 + g, 104 + g, 4 + g, pass == 0 ? rim : gold);
        for (int i = 0; i < 5; ++i) {
            const float x = 20 + float(i) * 22;
            Polygon(c, {{x - 9 - g, 86}, {x + 9 + g, 86}, {x, 30 - g * 1.6f}}, col);
        }
    }
}

void SawBlade(Canvas& c) {
    const Rgba steel = Hex(0xDCE1E6), rim = Hex(0x111418);
    auto blade = [](float g) {
        return [g](float x, float y) {
            const float dx = x - 64, dy = y - 64, r = std::hypot(dx, dy);
            const float a = std::atan2(dy, dx);
            const float phase = std::fmod(a / (2 * kPi) * 12 + 12, 1.0f);  // twelve hooked teeth
            return r <= 40 + 12 * (1 - phase) + g;
        };
    };
    c.Fill(blade(4), rim);
    c.Fill(blade(0), steel);
    Disc(c, 64, 64, 22, Hex(0x9AA3AC));
    Disc(c, 64, 64, 9, rim);
    Disc(c, 64, 64, 5, Hex(0xF2B21B));
}

void Plough(Canvas& c) {
    const Rgba rim = Hex(0x111418);
    Polygon(c, {{6, 96}, {64, 26}, {122, 96}, {108, 108}, {64, 56}, {20, 108}}, rim);
    Polygon(c, {{13, 96}, {64, 34}, {115, 96}, {107, 102}, {64, 50}, {21, 102}}, Hex(0xDCE1E6));
    Polygon(c, {{64, 34}, {115, 96}, {107, 102}, {64, 50}}, Hex(0xA9B2BB));
    Box(c, 50, 92, 78, 118, 4, rim);
    Box(c, 54, 96, 74, 114, 3, Hex(0xF2B21B));
}

void Flamer(Canvas& c) {
    const Rgba rim = Hex(0x111418);
    auto flame = [](float g) {
        return [g](float x, float y) {
            const float t = (x - 52) / 70;  // 0 at the nozzle, 1 at the tip
            if (t < -0.02f || t > 1.02f) return false;
            const float half = 8 + 26 * std::sin(std::clamp(t, 0.0f, 1.0f) * kPi * 0.85f) + g;
            return std::abs(y - 62 + 10 * t) <= half;
        };
    };
    c.Fill(flame(4), rim);
    c.Fill(flame(0), [](float x, float) { return Mix(Hex(0xFFF1A0), Hex(0xFF4A12), std::clamp((x - 52) / 70, 0.0f, 1.0f)); });
    c.Fill([](float x, float y) { return x > 52 && std::abs(y - 62 + 10 * (x - 52) / 70) <= 4 + 12 * std::sin(std::clamp((x - 52) / 50, 0.0f, 1.0f) * kPi * 0.8f) && x < 100; },
           Hex(0xFFFBE0));
    Box(c, 6, 50, 56, 80, 5, rim);
    Box(c, 10, 54, 52, 76, 3, Hex(0xDCE1E6));
    Box(c, 14, 80, 34, 104, 4, rim);
    Box(c, 18, 80, 30, 100, 3, Hex(0xF2B21B));
}

// Stat icons: the garage's stats panel and the wave's status bars show one
// before each word, in the colour of its bar, with the same dark rim as the
// weapon icons so that they read at 20 pixels on a dark panel.
void Health(Canvas& c) {
    // A heart: two lobes and a point, as one implicit curve.
    auto heart = [](float g) {
        return [g](float x, float y) {
            const float u = (x - 32) / (27 + g), v = (30 - y) / (27 + g) + 0.1f;
            const float k = u * u + v * v - 0.5f;
            return k * k * k - u * u * v * v * v <= 0;
        };
    };
    c.Fill(heart(4), Hex(0x111418));
    c.Fill(heart(0), [](float, float y) { return Mix(Hex(0x8CF07A), Hex(0x3FAE3A), std::clamp((y - 10) / 44, 0.0f, 1.0f)); });
    Disc(c, 22, 24, 5, Hex(0xFFFFFF, 0.55f));  // a highlight on the upper lobe
}

void Armour(Canvas& c) {
    auto shield = [](float g) {
        return std::vector<std::pair<float, float>>{{32, 4 - g},   {56 + g, 12 - g * 0.5f}, {54 + g, 34},
                                                    {32, 61 + g}, {10 - g, 34},           {8 - g, 12 - g * 0.5f}};
    };
    Polygon(c, shield(4), Hex(0x111418));
    Polygon(c, shield(0), Hex(0x4FA3F2));
    Polygon(c, {{32, 4}, {56, 12}, {54, 34}, {32, 61}}, Hex(0x2E74C8));  // the shaded half
    Polygon(c, {{32, 13}, {46, 18}, {45, 33}, {32, 50}, {19, 33}, {18, 18}}, Hex(0xFFFFFF, 0.22f));
}

void Attack(Canvas& c) {
    // An impact: a jagged eight-pointed burst, bright at the heart.
    auto burst = [](float g) {
        std::vector<std::pair<float, float>> p;
        for (int i = 0; i < 16; ++i) {
            const float a = float(i) / 16 * 2 * kPi - kPi / 2, r = (i % 2 ? 13.0f : (i % 4 ? 24.0f : 29.0f)) + g;
            p.push_back({32 + std::cos(a) * r, 32 + std::sin(a) * r});
        }
        return p;
    };
    Polygon(c, burst(4), Hex(0x111418));
    Polygon(c, burst(0), Hex(0xF2702A));
    Disc(c, 32, 32, 10, Hex(0xFFD27A));
    Disc(c, 32, 32, 5, Hex(0xFFF6D8));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: deadaxle-art ASSETS_DIR FONT\n");
        return 2;
    }
    const std::filesystem::path assets = argv[1];
    const Type type(argv[2]);
    if (!type.ok) {
        std::fprintf(stderr, "deadaxle-art: cannot read the font %s\n", argv[2]);
        return 1;
    }
    struct Picture {
        const char* file;
        int width, height;
        std::function<void(Canvas&)> paint;
    };
    const std::vector<Picture> pictures{
        {"promo/house-one.png", 320, 160, [&](Canvas& c) { ScrapRally(c, type); }},
        {"promo/house-two.png", 320, 160, [&](Canvas& c) { NightShift(c, type); }},
        {"promo/house-three.png", 320, 160, [&](Canvas& c) { TyreTower(c, type); }},
        {"promo/house-four.png", 320, 160, [&](Canvas& c) { HordeHighway(c, type); }},
        {"promo/house-banner.png", 320, 80, [&](Canvas& c) { Banner(c, type); }},
        {"ui/weapon-spikes.png", 128, 128, Spikes},
        {"ui/weapon-sawblade.png", 128, 128, SawBlade},
        {"ui/weapon-plough.png", 128, 128, Plough},
        {"ui/weapon-flamer.png", 128, 128, Flamer},
        {"ui/stat-health.png", 64, 64, Health},
        {"ui/stat-armour.png", 64, 64, Armour},
        {"ui/stat-attack.png", 64, 64, Attack},
    };
    for (const Picture& p : pictures) {
        Canvas canvas(p.width, p.height);
        p.paint(canvas);
        if (!canvas.Write(assets / p.file)) {
            std::fprintf(stderr, "deadaxle-art: cannot write %s\n", (assets / p.file).c_str());
            return 1;
        }
    }
    std::printf("%zu pictures written under %s\n", pictures.size(), assets.string().c_str());
    return 0;
}
