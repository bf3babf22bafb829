// deadaxle-backend-pictures OUT_DIR: writes the development backend's promotion
// pictures (assets/backend/pictures). Each picture is filled with its region's
// colour (US blue, TR red, OTHER green, GLOBAL purple) and carries a label such as
// "TR 2" or "US R4", so a tester can tell at a glance which block the game showed.
// Run it again after changing the list below. The house pictures (house-*.png) are
// the garage's own finished tiles, painted by deadaxle-art into assets/promo and
// copied here.
#include <stb_image_write.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Glyph {
    char c;
    std::array<const char*, 5> rows;
};

// A 3 x 5 pixel font with the characters the labels use.
constexpr std::array<Glyph, 16> kFont{{
    {'U', {"101", "101", "101", "101", "111"}},
    {'S', {"111", "100", "111", "001", "111"}},
    {'T', {"111", "010", "010", "010", "010"}},
    {'R', {"110", "101", "110", "101", "101"}},
    {'O', {"111", "101", "101", "101", "111"}},
    {'G', {"111", "100", "101", "101", "111"}},
    {'L', {"100", "100", "100", "100", "111"}},
    {'B', {"110", "101", "110", "101", "110"}},
    {'1', {"010", "110", "010", "010", "111"}},
    {'2', {"111", "001", "111", "100", "111"}},
    {'3', {"111", "001", "111", "001", "111"}},
    {'4', {"101", "101", "111", "001", "001"}},
    {'5', {"111", "100", "111", "001", "111"}},
    {'D', {"110", "101", "101", "101", "110"}},
    {'A', {"010", "101", "111", "101", "101"}},
    {' ', {"000", "000", "000", "000", "000"}},
}};

struct Rgb {
    uint8_t r, g, b;
};

struct Region {
    const char* file;   // file name prefix
    const char* label;  // label prefix
    Rgb colour;
    int randomPool;  // entries of its random pool
};

// The pools differ in size on purpose: five entries (four drawn), exactly four,
// and three, too few to draw from, so the slots fall back to the fixed
// promotions.
constexpr std::array<Region, 4> kRegions{{
    {"us", "US", {40, 90, 200}, 5},
    {"tr", "TR", {200, 40, 40}, 3},
    {"other", "OT", {40, 160, 70}, 4},
    {"global", "GL", {140, 60, 170}, 0},
}};

constexpr int kScale = 6;  // screen pixels per font pixel

bool WritePicture(const std::filesystem::path& file, int width, int height, Rgb colour, const std::string& label) {
    std::vector<uint8_t> pixels(size_t(width) * height * 3);
    auto put = [&](int x, int y, Rgb c) {
        uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    };
    const Rgb border{uint8_t(colour.r / 2 + 127), uint8_t(colour.g / 2 + 127), uint8_t(colour.b / 2 + 127)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put(x, y, (x < 4 || y < 4 || x >= width - 4 || y >= height - 4) ? border : colour);

    const int advance = 4 * kScale;
    const int textWidth = int(label.size()) * advance - kScale;
    const int left = (width - textWidth) / 2;
    const int top = (height - 5 * kScale) / 2;
    for (size_t i = 0; i < label.size(); ++i) {
        const Glyph* glyph = nullptr;
        for (const Glyph& g : kFont)
            if (g.c == label[i]) glyph = &g;
        if (!glyph) {
            std::fprintf(stderr, "no glyph for '%c'\n", label[i]);
            return false;
        }
        for (int gy = 0; gy < 5; ++gy)
            for (int gx = 0; gx < 3; ++gx) {
                if (glyph->rows[size_t(gy)][gx] != '1') continue;
                for (int dy = 0; dy < kScale; ++dy)
                    for (int dx = 0; dx < kScale; ++dx)
                        put(left + int(i) * advance + gx * kScale + dx, top + gy * kScale + dy, {255, 255, 255});
            }
    }
    return stbi_write_png(file.string().c_str(), width, height, 3, pixels.data(), width * 3) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    static constexpr std::array<const char*, 4> kSlots{"one", "two", "three", "four"};
    int written = 0;
    for (const Region& region : kRegions) {
        for (size_t i = 0; i < kSlots.size(); ++i) {
            const std::string label = std::string(region.label) + " " + std::to_string(i + 1);
            if (!WritePicture(out / (std::string(region.file) + "-" + kSlots[i] + ".png"), 128, 64, region.colour, label))
                return 1;
            ++written;
        }
        if (!WritePicture(out / (std::string(region.file) + "-banner.png"), 256, 64, region.colour,
                          std::string(region.label) + " B"))
            return 1;
        ++written;
        for (int i = 1; i <= region.randomPool; ++i) {
            const std::string label = std::string(region.label) + " R" + std::to_string(i);
            if (!WritePicture(out / (std::string(region.file) + "-random-" + std::to_string(i) + ".png"), 128, 64,
                              region.colour, label))
                return 1;
            ++written;
        }
    }
    std::printf("%d pictures written to %s\n", written, out.string().c_str());
    return 0;
}
