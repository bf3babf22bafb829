// Pictures of the wave's interface drawn by code, so the feedback needs no image
// files: an arrow head pointing at any angle, and a glow along the screen's edges.
#pragma once

#include <memory>

#include "platform/runtime/core/Math.h"
#include "platform/runtime/services/Picture.h"

namespace pictures {

// A square dart of `side` pixels pointing at `radians` (0 to the right, counter-
// clockwise on the screen), filled with `fill` inside a rim of `rim`, smoothed.
std::shared_ptr<const rt::Picture> Arrow(int side, float radians, rt::Color fill, rt::Color rim);

// White with an alpha that is 0 inside and rises towards every edge, more in the
// corners; `inner` (0..1) is how far from the centre to the edge the rise begins.
std::shared_ptr<const rt::Picture> EdgeGlow(int width, int height, float inner);

}  // namespace pictures
