// Reading field values from scene data: every kind takes what it should and turns
// anything else into a LoadError that says what was expected, leaving the field
// as it was.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "platform/reflect/FieldCodec.h"
#include "platform/scene/Prefab.h"

namespace bl::testing {
namespace {

using nlohmann::json;

// The JSON library stores a non-negative whole number parsed from text as unsigned, but an int
// passed from code as signed. The cases use both forms because a range check can be right for one
// and wrong for the other.
json parsed(const char* text) { return json::parse(text); }

// Turns the outcome of a read into text: empty for success, otherwise the LoadError's message. An
// error without a message gets a placeholder so that it cannot pass for success. Other exception
// types are not caught, so a raw JSON library error fails the test instead of counting as a proper
// refusal.
template <typename V> std::string readError(const json& j, V& out, LoadContext& ctx) {
    try {
        FieldCodec<V>::read(j, out, ctx);
    } catch (const LoadError& e) {
        std::string m = e.what();
        return m.empty() ? "(empty message)" : m;
    }
    return {};
}

// For reads where nothing in the context matters, and where the field name left in it is not
// looked at afterwards.
template <typename V> std::string readError(const json& j, V& out) {
    LoadContext ctx;
    return readError(j, out, ctx);
}

template <typename V> struct Case {
    const char* note;
    json value;
    std::optional<V> want; // empty: the value is refused
};

// Good values read as `want`; bad ones throw, say what was expected and leave the
// field untouched.
template <typename V, typename Eq> void expectCases(const std::vector<Case<V>>& cases, V untouched, Eq same) {
    for (const auto& c : cases) {
        // dump() writes NaN and infinity as null, so the type name is added to tell them from a
        // real null.
        SCOPED_TRACE(std::string(c.note) + ": " + c.value.dump() + " (" + c.value.type_name() + ")");
        // The starting value must differ from every wanted one, or a read that reports success
        // without writing anything would go unnoticed.
        V v = untouched;
        std::string err = readError(c.value, v);
        // This asks whether a value is wanted, not what it is, so a wanted 0 or false still takes
        // this branch.
        if (c.want) {
            EXPECT_EQ(err, "");
            EXPECT_TRUE(same(v, *c.want));
        } else {
            // Only the word is looked for, so the messages may be reworded as long as they keep
            // it.
            EXPECT_NE(err.find("expected"), std::string::npos) << "message: '" << err << "'";
            EXPECT_TRUE(same(v, untouched)) << "a refused value must not be written";
        }
    }
}

// Uses exact equality, for kinds whose wanted values come out without rounding.
template <typename V> void expectCases(const std::vector<Case<V>>& cases, V untouched) {
    expectCases(cases, untouched, [](const V& a, const V& b) { return a == b; });
}

// ---------------------------------------------------------------- integers

TEST(FieldCodecInts, IntTakesWholeNumbersInRangeOnly) {
    // The limits are tried on both sides because a cast made before the check would hide the
    // overflow: 2147483648 would wrap to -2147483648, and 1 shifted left by 40 would become a
    // believable 0.
    expectCases<int>({{"zero", parsed("0"), 0},
                      {"negative", parsed("-7"), -7},
                      {"built in code", json(42), 42},
                      {"max", parsed("2147483647"), INT32_MAX},
                      {"min", parsed("-2147483648"), INT32_MIN},
                      {"above max", parsed("2147483648"), {}},
                      {"below min", parsed("-2147483649"), {}},
                      {"far above, built in code", json(int64_t(1) << 40), {}},
                      {"fraction", parsed("1.5"), {}},
                      {"string", json("3"), {}},
                      {"bool", json(true), {}},
                      {"null", json(nullptr), {}},
                      {"array", parsed("[1]"), {}},
                      {"object", parsed("{}"), {}}},
                     -99);
}

// Values built in code (generated content, in-memory scenes) hold positive numbers
// as signed integers; the range check must hold for them as well.
TEST(FieldCodecInts, NarrowUnsignedTypesRefuseWhatDoesNotFit) {
    // Wrapping would give values that look valid: 256 would become 0 and -1 would become 255.
    expectCases<uint8_t>({{"max", parsed("255"), 255},
                          {"built in code", json(200), 200},
                          {"above max", parsed("256"), {}},
                          {"above max, built in code", json(int64_t(256)), {}},
                          {"negative", json(-1), {}},
                          {"negative, parsed", parsed("-1"), {}}},
                         uint8_t(9));
    // Wrapped to 16 bits, 70000 would read as 4464.
    expectCases<uint16_t>({{"max", json(65535), 65535}, {"above max, built in code", json(70000), {}}}, uint16_t(9));
    expectCases<uint32_t>({{"max", parsed("4294967295"), UINT32_MAX},
                           {"above max", parsed("4294967296"), {}},
                           {"above max, built in code", json(int64_t(1) << 32), {}}},
                          uint32_t(9));
    // The largest value does not fit a signed 64-bit integer, so the reader cannot pass everything
    // through one. A cast would turn -1 into this same maximum.
    expectCases<uint64_t>({{"max", parsed("18446744073709551615"), UINT64_MAX}, {"negative", parsed("-1"), {}}},
                          uint64_t(9));
}

TEST(FieldCodecInts, SignedTypesAtTheirLimits) {
    // Here -129 would wrap to 127, the largest valid value.
    expectCases<int8_t>({{"max", parsed("127"), 127},
                         {"min", parsed("-128"), -128},
                         {"above max", parsed("128"), {}},
                         {"below min", json(-129), {}}},
                        int8_t(9));
    // The value above the maximum is held as unsigned, and reading it as signed without a check
    // would give INT64_MIN.
    expectCases<int64_t>({{"max", parsed("9223372036854775807"), INT64_MAX},
                          {"min", parsed("-9223372036854775808"), INT64_MIN},
                          {"above max", parsed("9223372036854775808"), {}}},
                         int64_t(9));
}

// The one-byte underlying type sets the range the cases below rely on; cut to a byte, 300 would be
// 44.
enum class Gear : uint8_t { Park, Drive, Reverse };

TEST(FieldCodecInts, EnumsReadTheirUnderlyingNumber) {
    expectCases<Gear>({{"value", json(1), Gear::Drive},
                       {"out of range", parsed("300"), {}},
                       {"out of range, built in code", json(300), {}},
                       {"name", json("Drive"), {}}},
                      Gear::Reverse);
}

// ---------------------------------------------------------------- scalars

TEST(FieldCodecScalars, FloatsMustBeFiniteNumbers) {
    // 1e39 is a fine double, but it lies beyond FLT_MAX, about 3.4e38, and would become infinity
    // if narrowed. NaN and infinity can only come from values built in code, since JSON text has
    // no way to write them.
    expectCases<float>({{"fraction", parsed("1.5"), 1.5f},
                        {"whole", parsed("-2"), -2.0f},
                        {"zero", parsed("0"), 0.0f},
                        {"largest", json(double(FLT_MAX)), FLT_MAX},
                        {"beyond float", parsed("1e39"), {}},
                        {"nan", json(std::nan("")), {}},
                        {"infinity", json(std::numeric_limits<double>::infinity()), {}},
                        {"string", json("1"), {}},
                        {"bool", json(true), {}},
                        {"null", json(nullptr), {}},
                        {"array", parsed("[1]"), {}}},
                       -99.0f);
    // 1e300 would not survive a detour through float.
    expectCases<double>({{"large", parsed("1e300"), 1e300},
                         {"nan", json(std::nan("")), {}},
                         {"string", json("x"), {}},
                         {"null", json(nullptr), {}}},
                        -99.0);
}

TEST(FieldCodecScalars, BoolsAreTrueFalseOrZeroOne) {
    auto yes = std::optional<bool>(true), no = std::optional<bool>(false);
    // Both starting values are needed: with only one of them, a read that wrote nothing would pass
    // for the matching result.
    for (bool untouched : {false, true}) {
        SCOPED_TRACE(untouched);
        // Whole numbers other than 0 and 1 are refused, and so is 1.0: it equals 1 but is held as
        // a floating-point number.
        expectCases<bool>({{"true", json(true), yes},
                           {"false", json(false), no},
                           {"one", parsed("1"), yes},
                           {"zero, built in code", json(0), no},
                           {"two", json(2), {}},
                           {"minus one", json(-1), {}},
                           {"one point oh", parsed("1.0"), {}},
                           {"string", json("true"), {}},
                           {"null", json(nullptr), {}},
                           {"array", parsed("[true]"), {}}},
                          untouched);
    }
}

TEST(FieldCodecScalars, StringsAreStrings) {
    // An empty text is a value like any other and must replace the old one; it is not treated as
    // missing.
    expectCases<std::string>({{"text", json("Bus"), std::string("Bus")},
                              {"empty", json(""), std::string()},
                              {"number", json(5), {}},
                              {"null", json(nullptr), {}},
                              {"array", parsed(R"(["x"])"), {}}},
                             std::string("untouched"));
}

// ---------------------------------------------------------------- vectors, rotations, colours

bool nearVec(Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-5f; }

TEST(FieldCodecMath, VectorsHaveExactlyTheirComponentsAllFinite) {
    // The bad element often follows good ones, so these rows also show that nothing is written
    // until the whole array has passed: in [1, null, 3] the x must not change.
    expectCases<Vec3>({{"whole", parsed("[1, 2, 3]"), Vec3(1, 2, 3)},
                       {"mixed", parsed("[0, -1.5, 1000]"), Vec3(0, -1.5f, 1000)},
                       {"too few", parsed("[1, 2]"), {}},
                       {"too many", parsed("[1, 2, 3, 4]"), {}},
                       {"string inside", parsed(R"(["1", 2, 3])"), {}},
                       {"null inside", parsed("[1, null, 3]"), {}},
                       {"too large", parsed("[1e39, 0, 0]"), {}},
                       {"object", parsed(R"({"x": 1, "y": 2, "z": 3})"), {}},
                       {"number", json(5), {}},
                       {"text", json("1, 2, 3"), {}}},
                      Vec3(-9), nearVec);
    expectCases<Vec2>({{"pair", parsed("[1, 2]"), Vec2(1, 2)}, {"one", parsed("[1]"), {}}, {"three", parsed("[1, 2, 3]"), {}}},
                      Vec2(-9));
}

// Rotations are judged by where they take two axes, not by their components, because q and -q are
// the same rotation and either may be returned.
struct RotationCase {
    const char* note;
    json value;
    Vec3 forward, up; // where +z and +y end up
};

// Euler angles apply roll (z), then pitch (x), then yaw (y); a quaternion is [x, y, z, w].
TEST(FieldCodecMath, RotationsFromEulerAnglesOrQuaternions) {
    // This is both the sine and the cosine of 45 degrees, so [0, h, 0, h] is a turn of 90 degrees
    // about y.
    const float h = std::sqrt(0.5f);
    // The row with roll and yaw pins the order: roll takes +y to -x, and yaw then takes that to
    // +z. The other way round, yaw would leave +y alone and roll would end at -x.
    const RotationCase good[] = {
        {"yaw", parsed("[0, 90, 0]"), {1, 0, 0}, {0, 1, 0}},
        {"pitch", parsed("[90, 0, 0]"), {0, -1, 0}, {0, 0, 1}},
        {"roll", parsed("[0, 0, 90]"), {0, 0, 1}, {-1, 0, 0}},
        {"roll then yaw", parsed("[0, 90, 90]"), {1, 0, 0}, {0, 0, 1}},
        {"quaternion yaw", json::array({0, h, 0, h}), {1, 0, 0}, {0, 1, 0}},
        {"unnormalised quaternion", parsed("[0, 2, 0, 2]"), {1, 0, 0}, {0, 1, 0}},
        {"half turn about x", parsed("[1, 0, 0, 0]"), {0, 0, -1}, {0, -1, 0}},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.note);
        // Starts as all zeros, so a read that writes nothing fails the length check.
        Quat q{0, 0, 0, 0};
        ASSERT_EQ(readError(c.value, q), "");
        // [0, 2, 0, 2] has a length of about 2.83, so the reader has to scale it down; otherwise
        // it would also stretch what it rotates.
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(glm::length(q * Vec3(0, 0, 1) - c.forward) < 1e-5f);
        EXPECT_TRUE(glm::length(q * Vec3(0, 1, 0) - c.up) < 1e-5f);
    }
    // The element count picks the form: three are angles, four a quaternion, and other counts are
    // refused. Four zeros have no direction and cannot be scaled to length 1.
    expectCases<Quat>({{"zero quaternion", parsed("[0, 0, 0, 0]"), {}},
                       {"two", parsed("[1, 2]"), {}},
                       {"five", parsed("[1, 2, 3, 4, 5]"), {}},
                       {"string inside", parsed(R"(["0", 0, 0])"), {}},
                       {"too large", parsed("[0, 1e39, 0]"), {}},
                       {"text", json("90"), {}},
                       {"null", json(nullptr), {}}},
                      Quat(1, 0, 0, 0));
}

bool nearColor(const Color& a, const Color& b) {
    return std::fabs(a.r - b.r) < 1e-6f && std::fabs(a.g - b.g) < 1e-6f && std::fabs(a.b - b.b) < 1e-6f &&
           std::fabs(a.a - b.a) < 1e-6f;
}

TEST(FieldCodecMath, ColoursFromArraysOfZeroToOneOrHex) {
    // The hex pairs 80 and 40 are 128 and 64, out of 255.
    const float x80 = 128.0f / 255.0f, x40 = 64.0f / 255.0f;
    // Alpha is 1 when it is left out. Channels outside 0 to 1 are refused, not clamped or scaled,
    // so [255, 128, 0] is not taken as bytes. The row with a space matters because C number
    // parsers skip leading blanks and would read that pair as 0.
    expectCases<Color>({{"rgb", parsed("[1, 0.5, 0]"), Color{1, 0.5f, 0, 1}},
                        {"rgba", parsed("[1, 0.5, 0, 0.25]"), Color{1, 0.5f, 0, 0.25f}},
                        {"hex", json("#FF8000"), Color{1, x80, 0, 1}},
                        {"hex with alpha, lower case", json("#ff800040"), Color{1, x80, 0, x40}},
                        {"black", json("#000000"), Color{0, 0, 0, 1}},
                        {"short hex", json("#FF80"), {}},
                        {"no hash", json("FF8000"), {}},
                        {"not hex", json("#GG0000"), {}},
                        {"space", json("#FF 000"), {}},
                        {"odd length", json("#FF8000FFF"), {}},
                        {"empty", json(""), {}},
                        {"two channels", parsed("[1, 0]"), {}},
                        {"five channels", parsed("[1, 0, 0, 0, 0]"), {}},
                        {"string channel", parsed(R"(["1", 0, 0])"), {}},
                        {"channel above one", parsed("[1.5, 0, 0]"), {}},
                        {"channel below zero", parsed("[-0.1, 0, 0]"), {}},
                        {"bytes instead of fractions", parsed("[255, 128, 0]"), {}},
                        {"alpha above one", parsed("[1, 0, 0, 2]"), {}},
                        {"number", json(5), {}},
                        {"null", json(nullptr), {}}},
                       Color{0.1f, 0.2f, 0.3f, 0.4f}, nearColor);
}

// ---------------------------------------------------------------- references

// Root(#root) / Kid(#kid) / Leaf, and Other (with a Recorder), all staged.
class FieldCodecRefs : public WorldFixture {
protected:
    // Only Root and Other go into the list of roots, because Kid and Leaf are reached through
    // their parents. Other alone carries a Recorder, so a component reference to one of the rest
    // has a target without the component.
    void SetUp() override {
        root = &world.createStaged("Root", 0);
        kid = &world.createStaged("Kid", 0);
        leaf = &world.createStaged("Leaf", 0);
        other = &world.createStaged("Other", 0);
        kid->transform.setParent(&root->transform, false);
        leaf->transform.setParent(&kid->transform, false);
        other->addComponent<Recorder>();
        roots = {root, other};
    }
    struct Loaded {
        std::string error; // "" when read and resolved
        std::string where; // the context's field after the attempt
    };
    // Reads with a fresh context of this file, then resolves the references.
    template <typename V> Loaded load(const json& j, V& out) {
        // Loading a reference takes two steps: the read takes in the value, and resolve() finds
        // the targets once the objects are known. An error from either step ends up in the same
        // result.
        LoadContext ctx;
        ctx.roots = roots;
        // Leaf and Other have no id, so they can be reached by path alone.
        ctx.ids = {{"root", root}, {"kid", kid}};
        ctx.templateFile = templateFile;
        ctx.where = "Obj: Thing.target";
        std::string err = readError(j, out, ctx);
        if (err.empty()) {
            // Changed between the two steps on purpose: a failure in resolve() must put back the
            // field noted during the read, not report whatever the context holds at the time.
            ctx.where = "somewhere else";
            try {
                ctx.resolve();
            } catch (const LoadError& e) {
                err = e.what();
            }
        }
        return {err, ctx.where};
    }

    std::vector<SceneObject*> roots;
    // A test sets this, and roots if needed, before calling load(), which copies them into its
    // fresh context.
    bool templateFile = false;
    SceneObject *root = nullptr, *kid = nullptr, *leaf = nullptr, *other = nullptr;
};

TEST_F(FieldCodecRefs, ObjectsByPathFromARootOrById) {
    struct {
        json value;
        SceneObject* want;
    } cases[] = {{"Root", root},  {"Root/Kid", kid}, {"Root/Kid/Leaf", leaf},
                 {"#kid", kid},   {"#root", root},   {"Other", other},
                 {nullptr, nullptr}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        // Starts out pointing at Other, so the null case has to clear it and not just leave it
        // alone.
        Ref<SceneObject> v = other;
        ASSERT_EQ(load(c.value, v).error, "");
        EXPECT_EQ(v.get(), c.want);
    }
}

TEST_F(FieldCodecRefs, AMissingTargetNamesThePathAndTheField) {
    // Kid and Leaf exist but are not roots, so their bare names must not be found by searching the
    // tree. The lone hash is an id without a name, and the longest path goes one level below Leaf.
    for (const char* path : {"Nope", "Root/Nope", "Kid", "#nope", "#", "", "Root/Kid/Leaf/More", "Leaf"}) {
        SCOPED_TRACE(path);
        Ref<SceneObject> v;
        Loaded r = load(json(path), v);
        // The quotes are part of the search, so the path must appear whole and even an empty one
        // is visible in the message.
        EXPECT_NE(r.error.find(std::string("'") + path + "'"), std::string::npos) << r.error;
        EXPECT_EQ(r.where, "Obj: Thing.target") << "the failure points at the field";
        EXPECT_FALSE(v);
    }
    // A value that is neither text nor null is the wrong kind, so its message must say what was
    // expected instead of naming a path.
    for (json bad : {json(5), json(true), parsed(R"(["Root"])"), parsed("{}")}) {
        SCOPED_TRACE(bad.dump());
        Ref<SceneObject> v;
        EXPECT_NE(load(bad, v).error.find("expected"), std::string::npos);
    }
}

TEST_F(FieldCodecRefs, ComponentRefsNeedTheComponentOnTheTarget) {
    Ref<Recorder> v;
    ASSERT_EQ(load(json("Other"), v).error, "");
    // The text names the object, while the reference ends up holding the component found on it.
    EXPECT_EQ(v.get(), other->getComponent<Recorder>());
    // Root/Kid does exist, so here the message has to name the missing component type.
    Ref<Recorder> none;
    std::string err = load(json("Root/Kid"), none).error;
    EXPECT_NE(err.find("Recorder"), std::string::npos) << err;
    EXPECT_FALSE(none);
    // Reuses the reference set above to show that null clears an earlier target.
    ASSERT_EQ(load(json(nullptr), v).error, "");
    EXPECT_FALSE(v);
}

TEST_F(FieldCodecRefs, InATemplatePathsStartAtItsRoot) {
    // A template has a single root, so its name is left out of paths and a dot stands for it.
    // Root/Kid then looks for a child called Root and finds none. Ids work as they do in a scene.
    roots = {root};
    templateFile = true;
    struct {
        const char* path;
        SceneObject* want;
    } cases[] = {{".", root}, {"Kid", kid}, {"Kid/Leaf", leaf}, {"#kid", kid}, {"Root/Kid", nullptr}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        Ref<SceneObject> v;
        std::string err = load(json(c.path), v).error;
        EXPECT_EQ(err.empty(), c.want != nullptr) << err;
        // The failing row wants null, so this also shows that a reference that was not found stays
        // empty.
        EXPECT_EQ(v.get(), c.want);
    }
}

TEST_F(FieldCodecRefs, ListsOfReferencesResolveEachElement) {
    // Starts with one element, which must be replaced, not added to. The targets are found only
    // after the whole list has been read, so each element has to be matched to its own path.
    std::vector<Ref<SceneObject>> v{Ref<SceneObject>(leaf)};
    ASSERT_EQ(load(parsed(R"(["Root", "#kid", null, "Other", "Root/Kid/Leaf"])"), v).error, "");
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0].get(), root);
    EXPECT_EQ(v[1].get(), kid);
    // A null keeps its place as an empty reference, so the elements after it do not move up.
    EXPECT_FALSE(v[2]);
    EXPECT_EQ(v[3].get(), other);
    EXPECT_EQ(v[4].get(), leaf);
}

// ---------------------------------------------------------------- lists and templates

TEST(FieldCodecLists, ListsReplaceTheirContentAndNameTheBadElement) {
    // Longer than the list read into it, so elements left over from the old content would show.
    std::vector<int> v{9, 9, 9, 9};
    LoadContext ctx;
    ASSERT_EQ(readError(parsed("[1, 2, 3]"), v, ctx), "");
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(readError(parsed("[]"), v, ctx), "");
    EXPECT_TRUE(v.empty());

    ctx.where = "Obj: Thing.counts";
    EXPECT_NE(readError(parsed(R"([1, "x", 3])"), v, ctx), "");
    // The index counts from zero and is added to the field name, so the second element is reported
    // as [1].
    EXPECT_EQ(ctx.where, "Obj: Thing.counts[1]");
    EXPECT_NE(readError(json("1, 2"), v, ctx).find("array"), std::string::npos);

    std::vector<Vec3> points;
    // The failed read above left its index in the context, so the field name has to be set again
    // before the next list.
    ctx.where = "Obj: Thing.points";
    ASSERT_EQ(readError(parsed("[[1, 2, 3], [4, 5, 6]]"), points, ctx), "");
    EXPECT_EQ(points, (std::vector<Vec3>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_NE(readError(parsed("[[1, 2, 3], [4, 5]]"), points, ctx), "");
    // The index is that of the outer list: it names the point that is too short, not a component
    // inside it.
    EXPECT_EQ(ctx.where, "Obj: Thing.points[1]");
}

// Uses a world without the staged objects above, since a template is looked up by name in the
// scenes' prefab sources.
class FieldCodecPrefab : public WorldFixture {};

TEST_F(FieldCodecPrefab, TemplateNamesMustNameAUsableTemplate) {
    world.scenes().addPrefabSource("Crate", {{"name", "Crate"}});
    // This template exists but its source is an array, not an object, so finding the name is not
    // enough to accept it.
    world.scenes().addPrefabSource("List", json::array({1, 2}));
    LoadContext ctx;
    // Template names are looked up while reading, so the context needs the scenes before the first
    // read.
    ctx.scenes = &world.scenes();

    Prefab p{"old"};
    ASSERT_EQ(readError(json("Crate"), p, ctx), "");
    EXPECT_EQ(p.name, "Crate");
    EXPECT_TRUE(p);
    // Null is accepted and means no template, which is why the prefab then tests as false.
    ASSERT_EQ(readError(json(nullptr), p, ctx), "");
    EXPECT_FALSE(p);

    // Names with a slash are refused, even ../Crate, whose last part is a known template. The
    // empty text is refused too: no template is written as null.
    for (json bad : {json("Missing"), json("../Crate"), json("a/b"), json(""), json("List"), json(5), json(true)}) {
        SCOPED_TRACE(bad.dump());
        Prefab q{"old"};
        EXPECT_NE(readError(bad, q, ctx), "");
        // The old name must survive a refusal, even when the text was well formed and only the
        // lookup failed.
        EXPECT_EQ(q.name, "old");
    }
}

} // namespace
} // namespace bl::testing
