/*
 * Both pictures are filled pixel by pixel as four bytes, colour first and alpha last, with the
 * colour not multiplied by the alpha. Arrow tests sample points against a dart made of two
 * triangles and turns the hits into coverage; EdgeGlow computes its alpha straight from the
 * distance to the middle.
 */
#include "game/presentation/InterfacePictures.h"

#include <algorithm>
#include <cmath>

namespace pictures {
namespace {

// The sign tells on which side of the line from a to b the point p lies; 0 is on the line.
float Cross(rt::Vec2 a, rt::Vec2 b, rt::Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

bool InTriangle(rt::Vec2 a, rt::Vec2 b, rt::Vec2 c, rt::Vec2 p) {
    const float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    // Mixed signs mean outside, whichever way the corners run. Points on a side count as inside,
    // so the dart's two halves meet without a seam.
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// The dart pointing along +x in a -1..1 square, shrunk by `scale` about its middle.
bool InDart(rt::Vec2 p, float scale) {
    const rt::Vec2 mid{0.1f, 0};
    // The point is moved outwards instead of shrinking the corners, which comes to the same test.
    p = mid + (p - mid) / scale;
    const rt::Vec2 tip{0.9f, 0}, left{-0.6f, 0.72f}, notch{-0.22f, 0}, right{-0.6f, -0.72f};
    return InTriangle(tip, left, notch, p) || InTriangle(tip, notch, right, p);
}

uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

std::shared_ptr<const rt::Picture> Arrow(int side, float radians, rt::Color fill, rt::Color rim) {
    auto picture = std::make_shared<rt::Picture>();
    picture->width = picture->height = side;
    picture->pixels.resize(size_t(side) * size_t(side) * 4);
    const float c = std::cos(radians), s = std::sin(radians);
    constexpr int kSamples = 4;  // per axis, for smooth edges
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int inFill = 0, inRim = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // The pixel in a -1..1 square with y up, turned back by the angle.
                    const float u = (x + (sx + 0.5f) / kSamples) / side * 2 - 1;
                    const float v = 1 - (y + (sy + 0.5f) / kSamples) / side * 2;
                    // At a quarter turn c is 0 and s is 1, so the sample (0, 0.9) lands on the tip
                    // at (0.9, 0): the dart points up.
                    const rt::Vec2 p{u * c + v * s, -u * s + v * c};
                    if (InDart(p, 0.74f)) ++inFill;
                    else if (InDart(p, 1)) ++inRim;
                }
            const float n = kSamples * kSamples;
            const float fa = inFill / n * fill.a, ra = inRim / n * rim.a, a = fa + ra;
            uint8_t* px = &picture->pixels[(size_t(y) * size_t(side) + size_t(x)) * 4];
            // Colours are weighted by their share of the alpha; an empty pixel takes the rim's
            // colour, so smoothing does not bring in a foreign tint.
            const float k = a > 0 ? fa / a : 0;
            px[0] = Byte(rim.r + (fill.r - rim.r) * k);
            px[1] = Byte(rim.g + (fill.g - rim.g) * k);
            px[2] = Byte(rim.b + (fill.b - rim.b) * k);
            px[3] = Byte(a);
        }
    return picture;
}

std::shared_ptr<const rt::Picture> EdgeGlow(int width, int height, float inner) {
    auto picture = std::make_shared<rt::Picture>();
    picture->width = width;
    picture->height = height;
    picture->pixels.resize(size_t(width) * size_t(height) * 4);
    // Kept below 1 because the rise is divided by 1 - inner.
    inner = std::clamp(inner, 0.0f, 0.99f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = std::abs((x + 0.5f) / width * 2 - 1), v = std::abs((y + 0.5f) / height * 2 - 1);
            // A rounded square distance: flat along the sides, fuller in the corners.
            const float d = std::pow(std::pow(u, 4.0f) + std::pow(v, 4.0f), 0.25f);
            // With inner 0.7, a point 0.85 out towards one side gives 0.5, while 0.85 on both axes
            // is already past 1 and is clamped.
            const float t = std::clamp((d - inner) / (1 - inner), 0.0f, 1.0f);
            uint8_t* px = &picture->pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            px[0] = px[1] = px[2] = 255;
            const float smooth = t * t * (3 - 2 * t);
            px[3] = Byte(smooth * std::sqrt(smooth));  // thin near the start of the rise
        }
    return picture;
}

}  // namespace pictures
