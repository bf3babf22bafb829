// The lenient reader into records: any text fills the record or is refused, with
// warnings for the members that keep their defaults; nothing may escape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/core/Math.h"
#include "platform/runtime/core/Reflection.h"
#include "platform/runtime/services/JsonReader.h"

namespace {

enum class Shape { Box, Sphere, Capsule };
RT_ENUM(Shape, "Box", "Sphere", "Capsule");

// A record with every kind of field the game's records use.
struct Part {
    RT_RECORD(Part)
    std::string name = "part";
    // The default is not zero, so a member that was refused differs from one read as 0.
    int count = 1;
    std::vector<float> weights;
};

// Covers integers of several widths, an enum, maths types, a nested record, and vectors of
// records, of strings and of vectors.
struct Everything {
    RT_RECORD(Everything)
    bool flag = false;
    int whole = 0;
    long long wide = 0;
    unsigned small = 0;
    float number = 0;
    double precise = 0;
    std::string text;
    Shape shape = Shape::Box;
    rt::Vec3 position{};
    rt::Color colour{};
    rt::Quat rotation = rt::math::Euler(0, 0, 0);
    rt::LayerMask layers;
    Part part;
    std::vector<Part> parts;
    std::vector<std::vector<int>> grid;
    std::vector<std::string> names;
};

RT_REFLECT(Part) {
    t.Field("name", &Part::name);
    t.Field("count", &Part::count);
    t.Field("weights", &Part::weights);
}

// The reader and the writer reach fields through this table. A field added to the struct but not
// listed here is not exercised.
RT_REFLECT(Everything) {
    t.Field("flag", &Everything::flag);
    t.Field("whole", &Everything::whole);
    t.Field("wide", &Everything::wide);
    t.Field("small", &Everything::small);
    t.Field("number", &Everything::number);
    t.Field("precise", &Everything::precise);
    t.Field("text", &Everything::text);
    t.Field("shape", &Everything::shape);
    t.Field("position", &Everything::position);
    t.Field("colour", &Everything::colour);
    t.Field("rotation", &Everything::rotation);
    t.Field("layers", &Everything::layers);
    t.Field("part", &Everything::part);
    t.Field("parts", &Everything::parts);
    t.Field("grid", &Everything::grid);
    t.Field("names", &Everything::names);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A new record for each input, so no value carries over and a failing input can be replayed
    // alone.
    Everything record;
    // The length is passed along because the fuzzer's bytes have no terminating zero and may
    // contain zeros.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const rt::JsonReadResult result = rt::ReadJson(text, record, "fuzz.json");
    // After a successful read the record is written back to JSON as well, so odd values that were
    // accepted also go through the writer. The text is thrown away; only a crash or an escaping
    // exception counts.
    if (result) (void)rt::WriteFields(Everything::StaticType(), &record).dump();
    return 0;
}
