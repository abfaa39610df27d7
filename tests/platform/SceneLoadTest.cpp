// Scene loads: synchronous and asynchronous swaps, malformed files that must leave
// the running scene alone, build indices, and objects that survive loads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "WorldFixture.h"

namespace bl::testing {
namespace {

using Log = HookLog;
using nlohmann::json;

// A component only the Beta scene has.
class Marker : public Component {};

// The class-wide instance pattern of the game's ad manager: the first one stays for
// the whole run, any later copy removes itself before it runs.
class AdManager : public Component {
public:
    // Static, so it outlives the world and the test that set it. SceneLoadTest::SetUp clears it
    // and the counter below before each test, otherwise the first manager of a new test could take
    // itself for a copy.
    static inline Ref<AdManager> instance;
    // Counts the managers whose onDestroy ran while instance did not point to them. A test expects
    // one per copy that arrived after the first.
    static inline int duplicatesDestroyed = 0;
    int shown = 0;
    int awakes = 0;
    int starts = 0;
    int updates = 0;

    // The first manager to wake finds instance empty, claims it and moves its object out of the
    // scene's lifetime. A later one finds it set, asks for its own object to be destroyed and
    // returns before it can take the place. The count goes up in both cases, so a value of 1 on
    // the survivor proves that it was not woken again by a later load.
    void awake() override {
        ++awakes;
        if (instance) {
            world().destroy(object());
            return;
        }
        instance = this;
        world().dontDestroyOnLoad(object());
    }
    void start() override { ++starts; }
    void update() override { ++updates; }
    // Only the registered manager may clear the instance. A copy that cleared it on its way out
    // would leave the survivor unregistered, and the manager of the next scene would then take
    // over.
    void onDestroy() override {
        if (instance.get() == this) instance.reset();
        else ++duplicatesDestroyed;
    }
    // Only shown can be set from scene data; the counters and the statics are the class's own
    // bookkeeping. The authored value also tells two copies in one file apart.
    static void reflect(Reflection<AdManager>& r) { r.field("shown", &AdManager::shown); }
};

// Three objects, one of them a child, so a load has to handle a nested object as well as roots. No
// Recorder here has a label, and the log entries then begin with the object's name, as in
// "A1c:update".
const char* kAlpha = R"({ "objects": [
    { "name": "A1", "components": [ { "type": "Recorder" } ],
      "children": [ { "name": "A1c", "components": [ { "type": "Recorder" } ] } ] },
    { "name": "A2", "components": [ { "type": "Recorder" } ] } ] })";
// B1 has a Recorder to show in the log when it wakes and a Marker to look for by type, so a Beta
// that is visible too early can be noticed in several ways.
const char* kBeta = R"({ "objects": [
    { "name": "B1", "components": [ { "type": "Recorder" }, { "type": "Marker" } ] } ] })";
const char* kGamma = R"({ "objects": [ { "name": "G1", "components": [ { "type": "Recorder" } ] } ] })";

class SceneLoadTest : public WorldFixture {
protected:
    // Each test starts with Alpha already running: the types are registered before any scene names
    // them, then the sources are added, then Alpha is loaded. Build indices follow the order given
    // here: Alpha 0, Beta 1, Gamma 2.
    void SetUp() override {
        Registry::get().add<Marker>("Marker");
        Registry::get().add<AdManager>("AdManager");
        AdManager::instance.reset();
        AdManager::duplicatesDestroyed = 0;
        auto& s = world.scenes();
        s.setBuildOrder({"Alpha", "Beta", "Gamma"});
        s.addSceneSource("Alpha", json::parse(kAlpha));
        s.addSceneSource("Beta", json::parse(kBeta));
        s.addSceneSource("Gamma", json::parse(kGamma));
        // loadNow gives its result on return. The frame after it lets the starts run and take()
        // drops what was logged so far, so a test's first log holds nothing from the set-up.
        ASSERT_TRUE(s.loadNow("Alpha")) << s.lastError();
        frames(1);
        take();
        // The refs are kept in this fixed order and a1() relies on index 0 being A1. They turn
        // false once their object is gone, which is how the tests tell that the old scene has
        // ended.
        for (const char* n : {"A1", "A1c", "A2"}) {
            ASSERT_NE(world.find(n), nullptr) << n;
            alpha.push_back(world.find(n)->ref());
        }
    }
    SceneManager& scenes() { return world.scenes(); }
    Recorder& a1() { return rec(*alpha[0]); }
    // Not the opposite of alphaGone(): with one of the three objects gone, both return false. A
    // test must therefore ask for the state it wants and not negate the other one.
    bool alphaAlive() const {
        for (auto& r : alpha)
            if (!r) return false;
        return true;
    }
    bool alphaGone() const {
        for (auto& r : alpha)
            if (r) return false;
        return true;
    }
    // Whether every object of Alpha got its update in this frame's log.
    static bool alphaTicked(const Log& l) {
        // The counts must be exactly 1, so an object updated twice in a frame fails just as one
        // that was skipped.
        return countOf(l, "A1:update") == 1 && countOf(l, "A1c:update") == 1 && countOf(l, "A2:update") == 1;
    }

    std::vector<Ref<SceneObject>> alpha;
};

// The load is asked for in the middle of A1's update, while the frame is still walking through
// Alpha. The swap has to wait until the frame's work is done, yet be complete when frame()
// returns.
TEST_F(SceneLoadTest, ASynchronousLoadSwapsAtTheEndOfTheFrameThatAsks) {
    a1().on["update"] = [](Recorder& self) {
        self.on.erase("update");
        loadScene("Beta");
    };
    world.frame(kFrame);
    Log l = take();
    EXPECT_TRUE(alphaGone());
    EXPECT_EQ(world.find("A1"), nullptr);
    EXPECT_EQ(scenes().activeSceneName(), "Beta");
    // B1 wakes and is enabled in the frame of the swap, but its start and first update belong to
    // the next frame, which is checked further down.
    EXPECT_EQ(entriesOf(l, "B1"), (Log{"awake", "onEnable"}));
    for (const char* n : {"A1", "A1c", "A2"}) {
        Log a = entriesOf(l, n);
        // Only the last two entries are compared, as the frame's ordinary calls come before them
        // in the same log. The size check keeps end() - 2 inside the vector.
        ASSERT_GE(a.size(), 2u) << n;
        EXPECT_EQ(Log(a.end() - 2, a.end()), (Log{"onDisable", "onDestroy"})) << n;
    }
    // From the first entry of the new scene on, no entry may begin with 'A', the first letter of
    // Alpha's object names. If B1 had never woken, this range would be empty and the check would
    // pass, so it leans on the B1 check above.
    auto firstNew = std::find(l.begin(), l.end(), "B1:awake");
    EXPECT_TRUE(std::none_of(firstNew, l.end(), [](auto& e) { return e[0] == 'A'; }))
        << "the old scene is gone before the new one wakes";

    // In this frame one fixed step is expected, so the whole life of a new object shows in order:
    // start comes before the first fixedUpdate, then update and lateUpdate.
    world.frame(kStepFrame);
    l = take();
    EXPECT_EQ(l, (Log{"B1:start", "B1:fixedUpdate", "B1:update", "B1:lateUpdate"}));
}

TEST_F(SceneLoadTest, AnAsynchronousLoadKeepsTheOldSceneTickingWhileTheNewOneIsHidden) {
    std::shared_ptr<AsyncOperation> op;
    a1().on["update"] = [&](Recorder& self) {
        self.on.erase("update");
        op = loadSceneAsync("Beta");
    };
    world.frame(kFrame);
    ASSERT_TRUE(op);
    take();
    int hiddenFrames = 0;
    // The limit of 10 frames turns an operation that never ends into a failed check after the loop
    // instead of a test that hangs.
    while (!op->isDone && hiddenFrames < 10) {
        EXPECT_EQ(scenes().activeSceneName(), "Alpha");
        EXPECT_EQ(world.find("B1"), nullptr);
        EXPECT_EQ(world.findObjectOfType<Marker>(), nullptr);
        // Both forms of the search have to miss the Marker, so the staged scene is hidden from the
        // one called with true as well.
        EXPECT_EQ(world.findObjectOfType<Marker>(true), nullptr);
        // The three are Alpha's. B1 has a Recorder too, so a staged Beta that leaked into the
        // search would make it four.
        EXPECT_EQ(world.findObjectsOfType<Recorder>().size(), 3u);
        EXPECT_LT(op->progress, 1.0f);
        world.frame(kFrame);
        Log l = take();
        // This is also checked in the frame that completes the load: the old scene gets its full
        // update first and is swapped out after it.
        EXPECT_TRUE(alphaTicked(l)) << "the old scene still ticks";
        ++hiddenFrames;
        // The frame that finishes the operation also wakes B1, so its log may hold B1:awake. Only
        // in the frames before that must the entry be missing.
        if (!op->isDone) {
            EXPECT_EQ(countOf(l, "B1:awake"), 0);
        }
    }
    // At least one frame must have passed with the load still open, or the checks inside the loop
    // would have proved nothing.
    EXPECT_GE(hiddenFrames, 1);
    ASSERT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_EQ(scenes().activeSceneName(), "Beta");
    EXPECT_TRUE(alphaGone());
    EXPECT_NE(world.find("B1"), nullptr);
    EXPECT_NE(world.findObjectOfType<Marker>(), nullptr);
    world.frame(kStepFrame);
    EXPECT_EQ(take(), (Log{"B1:start", "B1:fixedUpdate", "B1:update", "B1:lateUpdate"}));
}

// Whatever happens to an asynchronous request, its operation ends, so a routine
// waiting for it does not wait for ever.
TEST_F(SceneLoadTest, AnAsynchronousRequestOvertakenByASynchronousOneReportsFailure) {
    // No frame runs between the two requests, so Beta is overtaken before a frame has worked on
    // it. The next test puts a frame between them.
    auto op = scenes().loadSceneAsync("Beta");
    scenes().loadScene("Gamma");
    frames(3);
    EXPECT_EQ(scenes().activeSceneName(), "Gamma");
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->failed);
}

// The frame between the two requests gives Beta time to be built out of sight. Overtaking it must
// then also remove those objects, without ever waking them.
TEST_F(SceneLoadTest, AStagedAsynchronousLoadOvertakenByASynchronousOneIsDropped) {
    auto op = scenes().loadSceneAsync("Beta");
    world.frame(kFrame);
    scenes().loadScene("Gamma");
    frames(2);
    EXPECT_EQ(scenes().activeSceneName(), "Gamma");
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->failed);
    EXPECT_EQ(countOf(take(), "B1:awake"), 0);
    // The one object is Gamma's G1. A staged B1 left behind would make it two.
    EXPECT_EQ(world.objectCount(), 1u);
}

// A refused request still hands back an operation, already bound to end as failed, and does not
// disturb the one in progress. Two reasons for refusal are tried: another asynchronous load is
// open, or a synchronous load is waiting for the end of the frame.
TEST_F(SceneLoadTest, ARefusedAsynchronousRequestReportsFailure) {
    auto first = scenes().loadSceneAsync("Beta");
    auto second = scenes().loadSceneAsync("Gamma"); // one at a time
    frames(3);
    EXPECT_EQ(scenes().activeSceneName(), "Beta");
    EXPECT_TRUE(first->isDone);
    EXPECT_FALSE(first->failed);
    EXPECT_TRUE(second->isDone);
    EXPECT_TRUE(second->failed);

    scenes().loadScene("Alpha");
    auto third = scenes().loadSceneAsync("Gamma"); // a synchronous load is coming
    frames(3);
    EXPECT_EQ(scenes().activeSceneName(), "Alpha");
    EXPECT_TRUE(third->isDone);
    EXPECT_TRUE(third->failed);
}

// One way to spoil a scene. The objects text is pasted into a larger file after a good object, so
// it must be valid JSON for an array element. Every string in mentions has to appear in the error
// message.
struct BadScene {
    const char* name;
    const char* objects; // the "objects" array of the scene
    std::vector<std::string> mentions;
};

// GoogleTest finds this by its name and argument type and uses it to print the parameter. Without
// it a failure would show the struct as raw bytes.
void PrintTo(const BadScene& c, std::ostream* os) { *os << c.name; }

// Each bad scene is run with both values of the bool: true loads it asynchronously, false
// synchronously. The demands are the same for both.
class SceneMalformed : public SceneLoadTest, public ::testing::WithParamInterface<std::tuple<BadScene, bool>> {};

// The load fails with the file and the field in the message, and the running scene
// keeps every object, ticking as before; nothing of the bad file ever woke.
TEST_P(SceneMalformed, FailsNamingFileAndFieldAndLeavesTheRunningSceneIntact) {
    const auto& [c, async] = GetParam();
    // Registered for every case, though only the one with "prefab": "Broken" uses it. Adding it
    // raises no error here; its bad value is reported when a scene asks for a copy.
    scenes().addPrefabSource("Broken", json::parse(R"({ "name": "Broken",
        "components": [ { "type": "Recorder", "label": "X", "value": "seven" } ] })"));
    // The good object comes first, so there is something valid to build before the error is met,
    // and it has to be thrown away again. It also makes the bad one objects[1] in messages that
    // give an index. The label X sets its log entries apart from Alpha's.
    scenes().addSceneSource("Bad", json::parse(std::string(R"({ "objects": [
        { "name": "Good", "components": [ { "type": "Recorder", "label": "X" } ] }, )") + c.objects + "] }"));
    // Taken before the request, so that objects built from the bad file and left behind would show
    // as a difference.
    const size_t before = world.objectCount();
    std::shared_ptr<AsyncOperation> op;
    if (async) op = scenes().loadSceneAsync("Bad");
    else scenes().loadScene("Bad");
    // Three frames run in all. The first must still tick Alpha although the load is tried in it,
    // the second is passed over, and the third shows that the scene goes on afterwards.
    world.frame(kFrame);
    Log l = take();
    EXPECT_TRUE(alphaTicked(l));
    frames(1);
    take();
    world.frame(kFrame);
    l = take();

    EXPECT_EQ(scenes().activeSceneName(), "Alpha");
    EXPECT_TRUE(alphaAlive());
    EXPECT_TRUE(alphaTicked(l)) << "the running scene still ticks";
    EXPECT_EQ(world.objectCount(), before) << "nothing of the bad file is left";
    // A failed load must not stay queued, or it would be tried again and would stand in the way of
    // later requests.
    EXPECT_FALSE(scenes().loadPending());
    EXPECT_TRUE(entriesOf(l, "X").empty());
    if (op) {
        EXPECT_TRUE(op->isDone);
        EXPECT_TRUE(op->failed);
    }
    const std::string& err = scenes().lastError();
    EXPECT_NE(err.find("scene 'Bad'"), std::string::npos) << err;
    for (auto& m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << "missing '" << m << "' in: " << err;
    EXPECT_TRUE(logged(err)) << "the failure is in the developer log";
}

// The expected fragments give the object's path from its root, then the component and field, as in
// "Obj/Kid: Recorder.value". Some values are chosen to slip past a loose check: 4294967296 is 2 to
// the power of 32 and would wrap to 0 in 32 bits, 2.5 would be cut to 2, and "Good/Nowhere" starts
// with an object that does exist. The last entry is no object at all, so the message can only give
// its index.
const BadScene kBadScenes[] = {
    {"UnknownComponentType", R"({ "name": "Obj", "components": [ { "type": "Nope" } ] })",
     {"Obj: components[0]", "'Nope'"}},
    {"UnknownField", R"({ "name": "Obj", "components": [ { "type": "Recorder", "label": "X", "bogus": 1 } ] })",
     {"Obj: Recorder.bogus"}},
    {"StringForAnInt", R"({ "name": "Obj", "components": [ { "type": "Recorder", "label": "X", "value": "three" } ] })",
     {"Obj: Recorder.value", "integer", "three"}},
    {"IntOutOfRange", R"({ "name": "Obj", "components": [ { "type": "Recorder", "label": "X", "value": 4294967296 } ] })",
     {"Obj: Recorder.value", "4294967296"}},
    {"FloatForAnInt", R"({ "name": "Obj", "components": [ { "type": "Recorder", "label": "X", "value": 2.5 } ] })",
     {"Obj: Recorder.value", "integer"}},
    {"MissingPath", R"({ "name": "Obj", "components": [ { "type": "Recorder", "label": "X", "target": "Good/Nowhere" } ] })",
     {"Obj: Recorder.target", "Good/Nowhere"}},
    {"MissingId", R"({ "name": "Obj", "components": [ { "type": "Recorder", "label": "X", "target": "#ghost" } ] })",
     {"Obj: Recorder.target", "#ghost"}},
    {"FieldOfAChild", R"({ "name": "Obj", "children": [
        { "name": "Kid", "components": [ { "type": "Recorder", "label": "X", "value": [1] } ] } ] })",
     {"Obj/Kid: Recorder.value"}},
    {"UnknownObjectKey", R"({ "name": "Obj", "colour": [1, 0, 0] })", {"Obj: colour"}},
    {"LayerOutOfRange", R"({ "name": "Obj", "layer": 40 })", {"Obj: layer"}},
    {"BadPosition", R"({ "name": "Obj", "position": [1, 2] })", {"Obj: position", "[x, y, z]"}},
    {"IdUsedTwice", R"({ "name": "Obj", "id": "a", "children": [ { "name": "Kid", "id": "a" } ] })",
     {"Obj/Kid: id", "'a'"}},
    {"MissingTemplate", R"({ "prefab": "Ghost", "name": "Obj" })", {"prefab", "'Ghost'"}},
    {"ErrorInsideATemplate", R"({ "prefab": "Broken", "name": "Obj" })",
     {"prefabs/Broken.json", "Recorder.value", "seven"}},
    {"ObjectNotAnObject", R"(5)", {"objects[1]", "JSON object"}},
};

// 15 scenes times two ways of loading make 30 tests.
INSTANTIATE_TEST_SUITE_P(Scene, SceneMalformed, ::testing::Combine(::testing::ValuesIn(kBadScenes), ::testing::Bool()),
                         [](const auto& info) {
                             // GoogleTest wants these names to be unique and made of letters,
                             // digits and underscores. The suffix keeps the two runs of a scene
                             // apart, as in BadPositionSync and BadPositionAsync, and a new entry
                             // in the table needs a name that fits.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Async" : "Sync");
                         });

// Scene files on disk: invalid JSON and a bad field name the file.
class SceneFilesTest : public SceneLoadTest {
protected:
    // Alpha is first loaded from memory by the base class and stays the running scene. The
    // directory is handed over last, once the list and the files it needs are in place.
    void SetUp() override {
        SceneLoadTest::SetUp();
        // mkdtemp writes the real name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/bayline-scenes-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "prefabs");
        // Runaway is listed although no file exists for it yet; the tests write one themselves.
        // Setting the directory must therefore succeed without every listed scene being there.
        write("scenes/scenes.json", R"({ "scenes": ["Alpha", "Broken", "BadField", "Runaway"] })");
        write("scenes/Broken.json", R"({ "objects": [ { "name": "Obj", )");
        write("scenes/BadField.json",
              R"({ "objects": [ { "name": "Obj", "components": [ { "type": "Recorder", "value": "x" } ] } ] })");
        ASSERT_TRUE(scenes().setAssetsDir(dir.string())) << scenes().lastError();
    }
    void TearDown() override {
        // With an error code given, remove_all reports a failure there instead of throwing out of
        // the tear-down.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the next load reads it. An existing file is replaced.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    std::filesystem::path dir;
};

TEST_F(SceneFilesTest, InvalidJsonAndBadFieldsNameTheFileAndKeepTheScene) {
    struct Case {
        const char* scene;
        std::vector<std::string> mentions;
    };
    // Broken.json stops in the middle of an object and fails in the parser. BadField.json parses
    // well and fails only when its values are put into the component, so its message can also give
    // the object and the field.
    for (const Case& c : {Case{"Broken", {"scenes/Broken.json", "JSON"}},
                          Case{"BadField", {"scenes/BadField.json", "Obj: Recorder.value"}}}) {
        SCOPED_TRACE(c.scene);
        const size_t before = world.objectCount();
        scenes().loadScene(c.scene);
        frames(1);
        take();
        world.frame(kFrame);
        Log l = take();
        EXPECT_EQ(scenes().activeSceneName(), "Alpha");
        EXPECT_TRUE(alphaAlive());
        EXPECT_TRUE(alphaTicked(l));
        EXPECT_EQ(world.objectCount(), before);
        for (auto& m : c.mentions)
            EXPECT_NE(scenes().lastError().find(m), std::string::npos) << scenes().lastError();
    }
}

// Objects `depth` deep, one inside the other, as scene text.
std::string nestedObjects(int depth) {
    // Each round opens an object and its children array, and the second loop closes them in
    // reverse. With depth 1 the result is {"objects": [{"name": "N", "children": [{}]}]}. An empty
    // object sits innermost, so that the last array is not empty.
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
    s += "{}";
    for (int i = 0; i < depth; ++i) s += "]}";
    return R"({"objects": [)" + s + "]}";
}

TEST_F(SceneFilesTest, RunawayTemplatesAndNestingAreRefusedNamingTheFile) {
    // The templates reach themselves in different ways: Self names itself as its own base, Ping
    // and Pong hold each other as children, and Nest holds itself. Each would be copied without
    // end if the chain of open templates were not checked.
    write("prefabs/Self.json", R"({ "prefab": "Self", "name": "S" })");
    write("prefabs/Ping.json", R"({ "name": "Ping", "children": [ { "prefab": "Pong" } ] })");
    write("prefabs/Pong.json", R"({ "name": "Pong", "children": [ { "prefab": "Ping" } ] })");
    write("prefabs/Nest.json", R"({ "name": "Nest", "children": [ { "prefab": "Nest" } ] })");
    struct Case {
        const char* what;
        std::string scene;
        std::vector<std::string> mentions;
    };
    // The two depth cases meet different limits. At 70 objects the brackets are 143 deep (two for
    // the outer object and its array, two per object, one for the innermost), which is under 256,
    // so the limit of 64 objects answers. At 100,000 the limit of 256 is passed long before. 1e380
    // is beyond the largest double, about 1.8e308, and is refused as invalid JSON.
    const Case cases[] = {
        {"a template copying itself", R"({"objects": [ { "prefab": "Self" } ]})",
         {"prefabs/Self.json", "copies itself (Self -> Self)"}},
        {"two templates copying each other", R"({"objects": [ { "prefab": "Ping" } ]})",
         {"prefabs/Ping.json", "prefabs/Pong.json", "(Ping -> Pong -> Ping)"}},
        {"a template as its own child", R"({"objects": [ { "prefab": "Nest" } ]})",
         {"prefabs/Nest.json", "(Nest -> Nest)"}},
        {"objects 70 deep", nestedObjects(70), {"scenes/Runaway.json", "children", "deeper than 64"}},
        {"objects 100,000 deep", nestedObjects(100000), {"scenes/Runaway.json", "deeper than 256"}},
        {"a number no double holds", R"({"objects": [ { "name": "Far", "position": [1e380, 0, 0] } ]})",
         {"scenes/Runaway.json", "not valid JSON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one path, so the file has to be read again on each load; a copy kept
        // from the previous case would give the wrong error.
        write("scenes/Runaway.json", c.scene);
        const size_t before = world.objectCount();
        EXPECT_FALSE(scenes().loadNow("Runaway"));
        EXPECT_EQ(scenes().activeSceneName(), "Alpha");
        EXPECT_EQ(world.objectCount(), before);
        for (auto& m : c.mentions)
            EXPECT_NE(scenes().lastError().find(m), std::string::npos) << scenes().lastError();
    }
    // A copy made while playing is refused the same way.
    EXPECT_EQ(scenes().instantiate("Self"), nullptr);
    EXPECT_NE(scenes().lastError().find("prefabs/Self.json"), std::string::npos) << scenes().lastError();
    // Sixty objects deep is still a scene.
    write("scenes/Runaway.json", nestedObjects(60));
    // The counterpart to the 70 deep case: the limit must not refuse a scene that stays under it.
    EXPECT_TRUE(scenes().loadNow("Runaway")) << scenes().lastError();
}

// The same path is in turn a directory, a link to a device and a file that is too large. Each is
// removed before the next is made, and each has its own message.
TEST_F(SceneFilesTest, OnlyRegularFilesOfAStatedSizeAreRead) {
    std::filesystem::create_directories(dir / "scenes/Runaway.json");
    EXPECT_FALSE(scenes().loadNow("Runaway"));
    EXPECT_NE(scenes().lastError().find("scenes/Runaway.json: is a directory"), std::string::npos)
        << scenes().lastError();
    std::filesystem::remove(dir / "scenes/Runaway.json");
    // /dev/zero delivers bytes without end, so a reader that did not look at the kind of file
    // first would never finish.
    std::filesystem::create_symlink("/dev/zero", dir / "scenes/Runaway.json");
    EXPECT_FALSE(scenes().loadNow("Runaway"));
    EXPECT_NE(scenes().lastError().find("not a regular file"), std::string::npos) << scenes().lastError();
    std::filesystem::remove(dir / "scenes/Runaway.json");
    // One byte more than the limit is the smallest size to be refused. The content is only spaces,
    // which is not valid JSON either, so the "larger than" message shows that the size is checked
    // before parsing.
    std::ofstream(dir / "scenes/Runaway.json") << std::string(SceneManager::kMaxFileBytes + 1, ' ');
    EXPECT_FALSE(scenes().loadNow("Runaway"));
    EXPECT_NE(scenes().lastError().find("larger than"), std::string::npos) << scenes().lastError();
    EXPECT_EQ(scenes().activeSceneName(), "Alpha");
}

// The number is the position in the build order set in SetUp, counted from 0. The active index has
// to follow both kinds of load.
TEST_F(SceneLoadTest, LoadsByBuildIndex) {
    scenes().loadScene(1);
    world.frame(kFrame);
    EXPECT_EQ(scenes().activeSceneName(), "Beta");
    EXPECT_EQ(scenes().activeSceneBuildIndex(), 1);
    auto op = scenes().loadSceneAsync(2);
    frames(2);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(scenes().activeSceneName(), "Gamma");
    EXPECT_EQ(scenes().activeSceneBuildIndex(), 2);
    EXPECT_EQ(scenes().buildIndexOf("Alpha"), 0);
}

// 3 is one past the last index and -1 lies below the first. For these the outcome is already
// visible before a frame has run; the unknown name is checked after two frames.
TEST_F(SceneLoadTest, ABadBuildIndexOrNameIsRefusedAndTheSceneStays) {
    scenes().loadScene(3);
    EXPECT_NE(scenes().lastError().find("3"), std::string::npos);
    auto op = scenes().loadSceneAsync(-1);
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->failed);
    scenes().loadScene("Delta");
    frames(2);
    EXPECT_NE(scenes().lastError().find("'Delta'"), std::string::npos) << scenes().lastError();
    EXPECT_EQ(scenes().activeSceneName(), "Alpha");
    EXPECT_TRUE(alphaAlive());
}

// Both referring objects stand before their targets in the file, so a reference can be looked up
// only after all the objects have been created. "Second/Kid" is a path from a root, "#leaf" an id
// that may sit at any depth.
TEST_F(SceneLoadTest, ReferencesInAFileResolveToItsObjectsByPathAndId) {
    scenes().addSceneSource("Refs", json::parse(R"({ "objects": [
        { "name": "First", "components": [ { "type": "Recorder", "target": "Second/Kid" } ] },
        { "name": "Byid", "components": [ { "type": "Recorder", "target": "#leaf" } ] },
        { "name": "Second", "children": [ { "name": "Kid", "children": [ { "name": "Leaf", "id": "leaf" } ] } ] } ] })"));
    ASSERT_TRUE(scenes().loadNow("Refs")) << scenes().lastError();
    SceneObject* kid = world.find("Kid");
    SceneObject* leaf = world.find("Leaf");
    ASSERT_TRUE(kid && leaf);
    EXPECT_EQ(rec(*world.find("First")).target.get(), kid);
    EXPECT_EQ(rec(*world.find("Byid")).target.get(), leaf);
}

// Name and position are given in both places and the scene's win. Tag and the Recorder's value are
// given only in the template and must come through unchanged.
TEST_F(SceneLoadTest, ATemplateCopyTakesTheKeysGivenInTheScene) {
    scenes().addPrefabSource("Crate", json::parse(R"({ "name": "Crate", "tag": "Cargo", "position": [1, 1, 1],
        "components": [ { "type": "Recorder", "value": 3 } ] })"));
    scenes().addSceneSource("Yard", json::parse(R"({ "objects": [
        { "prefab": "Crate", "name": "Crate 2", "position": [3, 0, 1] } ] })"));
    ASSERT_TRUE(scenes().loadNow("Yard")) << scenes().lastError();
    SceneObject* c = world.find("Crate 2");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->tag, "Cargo");
    EXPECT_EQ(c->transform.position(), Vec3(3, 0, 1));
    ASSERT_NE(c->getComponent<Recorder>(), nullptr);
    EXPECT_EQ(c->getComponent<Recorder>()->value, 3);
}

// Copies made while the game runs wake at once in the active scene; references
// inside a template point into its own copy.
TEST_F(SceneLoadTest, TemplateCopiesAreLiveIndependentObjects) {
    // Each Bus refers to its own child by path. With two copies in the world there are two wheels
    // of that name, so a search through the whole scene could give both buses the same one.
    scenes().addPrefabSource("Bus", json::parse(R"({ "name": "Bus",
        "components": [ { "type": "Recorder", "label": "Bus", "target": "Wheel" } ],
        "children": [ { "name": "Wheel" } ] })"));
    scenes().addPrefabSource("Wreck", json::parse(R"({ "name": "Wreck",
        "components": [ { "type": "Recorder", "label": "Wreck", "target": "Nowhere" } ] })"));
    const size_t before = world.objectCount();
    SceneObject* one = scenes().instantiate("Bus", Vec3(1, 2, 3));
    SceneObject* two = scenes().instantiate("Bus");
    ASSERT_TRUE(one && two);
    // No frame has run since the copies were made, so waking and enabling happened inside
    // instantiate(). The starts are still to come.
    EXPECT_EQ(take(), (Log{"Bus:awake", "Bus:onEnable", "Bus:awake", "Bus:onEnable"}));
    EXPECT_EQ(one->sceneId(), scenes().activeSceneId());
    EXPECT_EQ(one->transform.position(), Vec3(1, 2, 3));
    EXPECT_EQ(rec(*one).target.get(), &one->transform.child(0)->object());
    EXPECT_EQ(rec(*two).target.get(), &two->transform.child(0)->object());

    EXPECT_EQ(scenes().instantiate("Wreck"), nullptr);
    EXPECT_NE(scenes().lastError().find("Recorder.target"), std::string::npos) << scenes().lastError();
    EXPECT_EQ(scenes().instantiate("NoSuchTemplate"), nullptr);
    // The four are two buses with a wheel each. Wreck fails on a target it cannot find and
    // NoSuchTemplate has no source, and neither may add an object.
    EXPECT_EQ(world.objectCount(), before + 4) << "a failed copy leaves nothing behind";
    EXPECT_TRUE(entriesOf(take(), "Wreck").empty());

    scenes().loadScene("Beta");
    world.frame(kFrame);
    EXPECT_EQ(world.find("Bus"), nullptr) << "copies belong to the scene they were made in";
}

TEST_F(SceneLoadTest, ASurvivingObjectLivesAcrossLoadsWithoutRestarting) {
    SceneObject& keeper = spawn("Keeper");
    spawn("KeeperKid", {}, &keeper.transform);
    world.dontDestroyOnLoad(*world.find("KeeperKid")); // a child carries its whole tree
    // Refs instead of plain pointers, so that an object destroyed by a load shows as false in the
    // loop and does not leave a dangling pointer.
    Ref<SceneObject> k = keeper;
    Ref<SceneObject> kid = world.find("KeeperKid");
    std::vector<std::string> loaded;
    scenes().onSceneLoaded([&](const std::string& n) { loaded.push_back(n); });
    // Uses up the first start of both objects. After this frame, a start in their log would mean
    // that a load had restarted them.
    world.frame(kFrame);
    take();

    // The last step goes back to Alpha, so a scene that has been unloaded once can be loaded
    // again.
    for (const char* next : {"Beta", "Gamma", "Alpha"}) {
        SCOPED_TRACE(next);
        scenes().loadScene(next);
        world.frame(kStepFrame);
        ASSERT_TRUE(k);
        ASSERT_TRUE(kid);
        EXPECT_EQ(k->sceneId(), kSurvivingScene);
        EXPECT_EQ(kid->sceneId(), kSurvivingScene);
        EXPECT_EQ(kid->transform.parent(), &k->transform);
        EXPECT_EQ(scenes().activeSceneName(), next);
        Log l = take();
        // The exact list also rules out awake, onEnable, onDisable and start: the survivors must
        // not notice the load at all.
        EXPECT_EQ(entriesOf(l, "Keeper"), (Log{"fixedUpdate", "update", "lateUpdate"}));
        EXPECT_EQ(entriesOf(l, "KeeperKid"), (Log{"fixedUpdate", "update", "lateUpdate"}));
    }
    // The callback was added after SetUp had loaded Alpha, so only the three loads of the loop are
    // here, once each and in order.
    EXPECT_EQ(loaded, (std::vector<std::string>{"Beta", "Gamma", "Alpha"}));
}

class SceneSingleton : public SceneLoadTest, public ::testing::WithParamInterface<bool> {
protected:
    // Brings the named scene in by the way the parameter picks. The asynchronous way gets up to 5
    // frames and must report success; the synchronous one needs the single frame at whose end it
    // swaps.
    void load(const std::string& name) {
        if (GetParam()) {
            auto op = scenes().loadSceneAsync(name);
            for (int i = 0; i < 5 && !op->isDone; ++i) world.frame(kFrame);
            ASSERT_TRUE(op->isDone);
            ASSERT_FALSE(op->failed) << scenes().lastError();
        } else {
            scenes().loadScene(name);
            world.frame(kFrame);
        }
        ASSERT_EQ(scenes().activeSceneName(), name);
    }
    // Looks at root objects only, which is enough here as the scenes of these tests have no
    // children. Each match adds the bool as 1.
    int objectsNamed(const std::string& n) const {
        int count = 0;
        for (SceneObject* o : world.rootObjects()) count += o->name == n;
        return count;
    }
};

// After each load there is exactly one ad manager: the first, with its state.
TEST_P(SceneSingleton, TheFirstInstanceSurvivesAndLaterCopiesRemoveThemselves) {
    // Both scenes bring their own Ads object, so every load after the first adds a copy that has
    // to give way. Stuff is an ordinary object that must be replaced with its scene.
    const char* withAds = R"({ "objects": [ { "name": "Ads", "components": [ { "type": "AdManager" } ] },
                                            { "name": "Stuff" } ] })";
    scenes().addSceneSource("Menu", json::parse(withAds));
    scenes().addSceneSource("Play", json::parse(withAds));
    scenes().setBuildOrder({"Alpha", "Menu", "Play"});
    load("Menu");
    ASSERT_TRUE(AdManager::instance);
    AdManager* first = AdManager::instance.get();
    // Kept apart from AdManager::instance, so that the test can tell whether the first manager
    // itself survived and not just whether some manager is registered.
    Ref<AdManager> firstRef = first;
    // 7 does not come from the scene text, so a fresh copy in place of the first one would show 0.
    first->shown = 7;
    frames(2);

    for (const char* next : {"Play", "Menu", "Play"}) {
        SCOPED_TRACE(next);
        int updatesBefore = firstRef ? firstRef->updates : 0;
        load(next);
        ASSERT_TRUE(firstRef);
        auto all = world.findObjectsOfType<AdManager>(true);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0], firstRef.get());
        EXPECT_EQ(AdManager::instance.get(), firstRef.get());
        EXPECT_EQ(objectsNamed("Ads"), 1) << "the copy is gone at the end of the frame it removed itself in";
        EXPECT_EQ(firstRef->shown, 7);
        EXPECT_EQ(firstRef->awakes, 1);
        EXPECT_EQ(firstRef->starts, 1);
        EXPECT_GT(firstRef->updates, updatesBefore);
        EXPECT_EQ(objectsNamed("Stuff"), 1);
    }
    // One copy for each of the three loads in the loop. The load of Menu before it brought the
    // first manager, which is not counted.
    EXPECT_EQ(AdManager::duplicatesDestroyed, 3);
}

// The copies wake in the order of the file: the one with shown 1 claims the instance, and the one
// with shown 2 finds it taken and removes itself. The authored values show which of the two
// stayed.
TEST_P(SceneSingleton, TwoCopiesInOneSceneLeaveOne) {
    scenes().addSceneSource("Twice", json::parse(R"({ "objects": [
        { "name": "Ads", "components": [ { "type": "AdManager", "shown": 1 } ] },
        { "name": "Ads", "components": [ { "type": "AdManager", "shown": 2 } ] } ] })"));
    scenes().setBuildOrder({"Alpha", "Twice"});
    load("Twice");
    auto all = world.findObjectsOfType<AdManager>(true);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->shown, 1);
    EXPECT_EQ(objectsNamed("Ads"), 1);
    EXPECT_EQ(AdManager::duplicatesDestroyed, 1);
}

INSTANTIATE_TEST_SUITE_P(Scene, SceneSingleton, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Async" : "Sync"; });

} // namespace
} // namespace bl::testing
