// Screen shapes for picture tests that draw in a real (offscreen) window.
#pragma once

#include <ostream>
#include <string>

namespace game::test {

struct Shape {
    const char* name;
    int width, height;
};
inline void PrintTo(const Shape& s, std::ostream* os) { *os << s.name << " " << s.width << "x" << s.height; }

// A test name of the shape's name ("four-three" gives "fourthree").
template <typename Info> std::string ShapeTestName(const Info& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (*c != '-') name += *c;
    return name;
}

}  // namespace game::test
