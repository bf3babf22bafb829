/*
 * Checks how JSON content becomes component fields, what happens to references when a tree is
 * copied or a target destroyed, and how templates nest. The fields registered for Everything and
 * Inner drive it all: ReadFields looks members up by name, and each field can write its value back
 * as JSON for comparison. The template tests build objects from inline JSON or from the test data
 * folder, then copy them with Instantiate. Destroy takes effect at the end of a frame, so handles
 * are checked after Frame has run.
 */
#include <gtest/gtest.h>

#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "tests/platform/runtime/core/Recorder.h"

namespace rt::test {

enum class Mood { Calm, Angry, Hungry };
// The names pair with the enumerators by position, so the two lists must stay in the same order.
RT_ENUM(Mood, "Calm", "Angry", "Hungry");

struct Inner {
    RT_RECORD(Inner)
    int count = 1;
    std::string label = "inner";
};
// Members missing from the JSON keep the initial values of Inner: {"count": 4} leaves the label at
// "inner".
RT_REFLECT(Inner) {
    t.Field("count", &Inner::count);
    t.Field("label", &Inner::label);
}

// A component with one field of each kind that content can set.
class Everything : public Behaviour {
    RT_TYPE(Everything, Behaviour)
public:
    bool flag = false;
    // Not zero, so that a refused value, which leaves 7, can be told apart from one that was read
    // as 0.
    int whole = 7;
    float number = 0.5f;
    std::string text = "default";
    Mood mood = Mood::Calm;
    Vec3 point{1, 2, 3};
    Color colour;
    // The real part comes first, so this is the identity rotation. Content gives rotations as
    // three angles in degrees instead.
    Quat turn{1, 0, 0, 0};
    std::vector<int> list{1};
    Inner inner;
    std::vector<Inner> inners;
    Ref<GameObject> other;
    // Content names an object here too; the handle then gets that object's Recorder component.
    Ref<Recorder> recorder;
    Ref<GameObject> prefab;
    LayerMask mask;
};
// A field left out of this list would be passed over like the "unknown" member in the cases below,
// without a warning.
RT_REFLECT(Everything) {
    t.Field("flag", &Everything::flag);
    t.Field("whole", &Everything::whole);
    t.Field("number", &Everything::number);
    t.Field("text", &Everything::text);
    t.Field("mood", &Everything::mood);
    t.Field("point", &Everything::point);
    t.Field("colour", &Everything::colour);
    t.Field("turn", &Everything::turn);
    t.Field("list", &Everything::list);
    t.Field("inner", &Everything::inner);
    t.Field("inners", &Everything::inners);
    t.Field("other", &Everything::other);
    t.Field("recorder", &Everything::recorder);
    t.Field("prefab", &Everything::prefab);
    t.Field("mask", &Everything::mask);
}

namespace {

class Reflection : public ::testing::Test {
protected:
    // The engine member is constructed before SetUp runs. Registration therefore only has to come
    // before a test loads content that names these types.
    void SetUp() override {
        RegisterCoreTypes();
        Recorder::StaticType();
        Everything::StaticType();
    }
    // The lambda is called on the spot, because the configuration must be filled in before the
    // engine is constructed from it.
    Engine engine{[] {
        EngineConfig cfg;
        cfg.assetsDir = std::filesystem::path(DEADAXLE_TEST_DATA_DIR) / "data";
        return cfg;
    }()};
};

TEST_F(Reflection, LenientReadingKeepsDefaultsForMembersThatDoNotFit) {
    struct Case {
        const char* json;
        const char* field;
        std::string expected;  // the field written back as JSON
        bool warns;
    };
    // A number must fit its field exactly: 5000000000 is beyond int, 2.5 has a fraction and 1e39
    // is beyond float, so the default stays, while 3.0 reads as 3. A point with two of three parts
    // is refused whole. In a list only the bad element is replaced, by 0, so the others keep their
    // places. The alpha 80 is 128 of 255, about 0.502.
    const Case cases[] = {
        {R"({"whole": 42})", "whole", "42", false},
        {R"({"whole": 5000000000})", "whole", "7", true},
        {R"({"whole": 2.5})", "whole", "7", true},
        {R"({"whole": 3.0})", "whole", "3", false},
        {R"({"whole": "9"})", "whole", "7", true},
        {R"({"number": 1e39})", "number", "0.5", true},
        {R"({"number": 2})", "number", "2.0", false},
        {R"({"flag": 1})", "flag", "false", true},
        {R"({"text": null})", "text", "\"default\"", true},
        {R"({"mood": "Angry"})", "mood", "\"Angry\"", false},
        {R"({"mood": "Sleepy"})", "mood", "\"Calm\"", true},
        {R"({"point": [4, 5]})", "point", "[1.0,2.0,3.0]", true},
        {R"({"colour": "#ff000080"})", "colour", "[1.0,0.0,0.0,0.501960813999176]", false},
        {R"({"list": [1, "x", 3]})", "list", "[1,0,3]", true},
        {R"({"inner": {"count": 4}})", "inner", R"({"count":4,"label":"inner"})", false},
        {R"({"inners": [{"label": "a"}, {"count": 2}]})", "inners", R"([{"count":1,"label":"a"},{"count":2,"label":"inner"}])", false},
        {R"({"unknown": 1, "whole": 8})", "whole", "8", false},
    };
    for (const Case& c : cases) {
        // A new object for each case, so that a kept default cannot be a value left by the case
        // before.
        Everything e;
        ReadContext ctx;
        ctx.mode = ReadContext::Mode::Lenient;
        ctx.source = "doc";
        ReadFields(Everything::StaticType(), &e, Json::parse(c.json), ctx);
        const FieldInfo* f = Everything::StaticType().FindField(c.field);
        ASSERT_NE(f, nullptr);
        // Comparing the written JSON lets one table cover fields of different types, and tests
        // writing along with reading.
        EXPECT_EQ(f->write(&e).dump(), c.expected) << c.json;
        EXPECT_EQ(!ctx.warnings.empty(), c.warns) << c.json;
    }
}

TEST_F(Reflection, CopiesRemapReferencesInsideTheCopiedTreeOnly) {
    GameObject* outside = engine.CreateObject("Outside");
    Json doc = Json::parse(R"({
        "name": "Root",
        "components": [{"type": "Everything", "other": "Child", "recorder": "Child",
                        "prefab": {"template": "Crate"}, "mask": ["Enemy", "Player"], "turn": [0, 90, 0]}],
        "children": [{"name": "Child", "components": [{"type": "Recorder"}]}]
    })");
    // "Child" is declared after the component that refers to it, so names can be resolved only
    // once the whole tree exists.
    GameObject& proto = engine.templates().Add("Root", doc, "root.json");
    Everything* src = proto.GetComponent<Everything>();
    ASSERT_TRUE(src->other);
    EXPECT_EQ(src->other->name, "Child");
    // Each layer name sets one bit, and the two together give 512 + 256 = 768.
    EXPECT_EQ(src->mask.value, (1u << 9) | (1u << 8));
    EXPECT_EQ(src->prefab.Get(), &engine.templates().Get("Crate"));

    GameObject* copy = engine.Instantiate(proto, Vec3(5, 0, 0), math::Euler(0, 0, 0));
    Everything* e = copy->GetComponent<Everything>();
    GameObject* child = &copy->transform().GetChild(0)->gameObject();
    EXPECT_EQ(copy->name, "Root(Clone)");
    EXPECT_EQ(e->other.Get(), child) << "a reference inside the copy points at the copy";
    EXPECT_EQ(e->recorder.Get(), child->GetComponent<Recorder>());
    EXPECT_EQ(e->prefab.Get(), &engine.templates().Get("Crate")) << "a template reference stays";
    // The angles [0, 90, 0] become a quaternion whose y is sin 45°, about 0.707; copying must keep
    // it.
    EXPECT_NEAR(e->turn.y, src->turn.y, 1e-6);

    // Sets up the opposite case: the copy now refers to an object outside its own tree, for which
    // a second copy has no counterpart.
    e->other = outside;
    GameObject* second = engine.Instantiate(*copy);
    EXPECT_EQ(second->GetComponent<Everything>()->other.Get(), outside) << "a reference outside stays";
}

TEST_F(Reflection, HandlesBecomeEmptyWhenTheirTargetIsDestroyed) {
    GameObject* o = engine.CreateObject("o");
    Recorder* r = o->AddComponent<Recorder>();
    Ref<GameObject> obj(o);
    Ref<Recorder> comp(r);
    EXPECT_TRUE(obj && comp);
    engine.Destroy(r);
    // Destroy only marks the component; the handle empties when the frame ends.
    engine.Frame(0.02);
    EXPECT_FALSE(comp);
    // Destroying a component leaves its object alive, so only one of the two handles empties.
    EXPECT_TRUE(obj);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    engine.Destroy(o);
    engine.Frame(0.02);
    EXPECT_FALSE(obj);
    // Using an emptied handle throws instead of following a stale pointer.
    EXPECT_THROW(obj->SetActive(true), MissingReference);
}

TEST_F(Reflection, TemplatesMayNestButNotInACycle) {
    engine.templates().Add("Leaf", Json::parse(R"({"name": "Leaf"})"), "leaf.json");
    GameObject& nested = engine.templates().Add("Holder", Json::parse(R"({"children": [{"template": "Leaf"}]})"), "holder.json");
    EXPECT_NE(nested.transform().Find("Leaf"), nullptr);
    try {
        // Loading Loop_A needs Loop_B, which needs Loop_A again. The load must stop with an error
        // that spells out this chain, not recurse without end.
        engine.templates().Get("Loop_A");
        FAIL() << "a cycle of template files loaded";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("cycle: Loop_A -> Loop_B -> Loop_A"), std::string::npos) << e.what();
    }
    // The failed load leaves the store usable.
    EXPECT_NO_THROW(engine.templates().Get("Crate"));
}

}  // namespace
}  // namespace rt::test
