// The HUD's map: the town's streets, the bus and the active bay, north up.
#include "level/MiniMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "LevelFixture.h"
#include "level/AutopilotDriver.h"
#include "level/BayFinder.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiInput.h"

namespace bl::test {
namespace {

// Loads the real level, drives or places the bus, and compares the map's parts with the ground
// positions they stand for. Two kinds of coordinates are in play: `at` reads a part's own anchored
// position, while `mapNodes`, `corners` and `expectInsideMap` work on the window rectangles of a
// 1280 by 720 layout. Ground x goes to map x and ground z to map y, which is why `flat` and
// `expectSameWay` can compare the two directly. Parts are found by path on the loaded HUD, so a
// level has to be started before the part helpers are used; the hand-made town uses only
// `corners`.
class Map : public LevelFixture {
protected:
    // The base SetUp comes first because it creates the world and the store. The screen size
    // matches the 1280 by 720 that `mapNodes` lays out.
    void SetUp() override {
        LevelFixture::SetUp();
        UiInput::setScreenSize(1280, 720);
    }
    // Input is reached through static calls and does not belong to the world, so a key left
    // pressed has to be cleared here to keep it out of the next test.
    void TearDown() override {
        Input::reset();
        LevelFixture::TearDown();
    }
    SceneObject& mapObject() {
        Transform* t = world->find("HUD")->transform.find("Map");
        EXPECT_NE(t, nullptr);
        return t->object();
    }
    MiniMap& map() { return *mapObject().getComponent<MiniMap>(); }
    // The path is relative to the map, as in "Bus/Heading". A missing part gives null, so a caller
    // can assert on it.
    SceneObject* part(const std::string& path) {
        Transform* t = mapObject().transform.find(path);
        return t ? &t->object() : nullptr;
    }
    // Where a map part's centre sits, in map units from the map's centre.
    Vec2 at(const std::string& path) {
        SceneObject* o = part(path);
        EXPECT_NE(o, nullptr) << path;
        // A missing part fails the test but still yields a zero vector, so the remaining checks
        // run without touching a null object.
        return o ? Vec2(o->getComponent<RectTransform>()->anchoredPosition) : Vec2(0);
    }
    // The window corners of a laid-out part, turns included.
    std::vector<Vec2> corners(const ui::UiNode& n) {
        // All four corners are taken because on a turned part any of them can be the outermost;
        // min and max alone could miss an overhang.
        return {n.toWindow(n.rect.min), n.toWindow({n.rect.max.x, n.rect.min.y}), n.toWindow(n.rect.max),
                n.toWindow({n.rect.min.x, n.rect.max.y})};
    }
    // Every laid-out node at or below the map, the map's own first.
    std::vector<ui::UiNode> mapNodes() {
        std::vector<ui::UiNode> out;
        // Climbing the parents finds nodes at any depth below the map. The order of `ui::collect`
        // is kept, and `expectInsideMap` relies on it: it takes the first node as the map's own
        // box.
        for (const ui::UiNode& n : ui::collect(*world, 1280, 720))
            for (const Transform* t = &n.object->transform; t; t = t->parent())
                if (&t->object() == &mapObject()) {
                    out.push_back(n);
                    break;
                }
        return out;
    }
    // The box is the map's plain rectangle while the parts are compared in window coordinates, so
    // this holds for a map that is not itself turned. A NaN corner fails too, since its
    // comparisons are false. The ASSERT leaves only this helper, not the calling test.
    void expectInsideMap(const char* what) {
        auto nodes = mapNodes();
        ASSERT_FALSE(nodes.empty());
        UiRect box = nodes[0].rect;
        for (size_t i = 1; i < nodes.size(); ++i)
            for (Vec2 c : corners(nodes[i])) {
                EXPECT_GE(c.x, box.min.x - 0.01f) << what << ": " << nodes[i].object->name;
                EXPECT_LE(c.x, box.max.x + 0.01f) << what << ": " << nodes[i].object->name;
                EXPECT_GE(c.y, box.min.y - 0.01f) << what << ": " << nodes[i].object->name;
                EXPECT_LE(c.y, box.max.y + 0.01f) << what << ": " << nodes[i].object->name;
            }
    }
    size_t mapParts() {
        // A std::function, because the lambda has to call itself by name. The count includes the
        // map object.
        std::function<size_t(const Transform&)> count = [&](const Transform& t) {
            size_t n = 1;
            for (Transform* c : t.children()) n += count(*c);
            return n;
        };
        return count(mapObject().transform);
    }
    Vec3 bus() { return manager().Vehicle->transform.position(); }
};

Vec2 flat(Vec3 v) { return {v.x, v.z}; }

// Compares direction only: a cosine above 0.995 allows a little under 6 degrees between the two.
// The lengths are checked first because normalizing a vector near zero gives no usable direction.
void expectSameWay(Vec2 onMap, Vec2 onGround, const char* what) {
    ASSERT_GT(glm::length(onGround), 0.1f) << what;
    ASSERT_GT(glm::length(onMap), 0.01f) << what;
    EXPECT_GT(glm::dot(glm::normalize(onMap), glm::normalize(onGround)), 0.995f)
        << what << ": map (" << onMap.x << ", " << onMap.y << ") ground (" << onGround.x << ", " << onGround.y
        << ")";
}

TEST_F(Map, EveryCrossingOfTheTownLiesOnADrawnStreet) {
    startLevel(2, 1);
    const AutopilotDriver* roads = map().roads.get();
    ASSERT_NE(roads, nullptr);
    ASSERT_FALSE(roads->nodes.empty());
    SceneObject* streets = part("Roads");
    ASSERT_NE(streets, nullptr);
    // One child for each edge means that no street of the real town was left out as unsound.
    EXPECT_EQ(streets->transform.childCount(), int(roads->edges.size()));
    for (Vec3 n : roads->nodes) {
        Vec2 p = map().toMap(n);
        int covering = 0;
        for (Transform* s : streets->transform.children()) {
            auto* rt = s->object().getComponent<RectTransform>();
            Vec2 half = 0.5f * rt->sizeDelta, c(rt->anchoredPosition);
            // This test ignores rotation, so it suits streets that run along the axes. The bounds
            // are inclusive, so a crossing exactly on a street's edge counts.
            if (std::fabs(p.x - c.x) <= half.x && std::fabs(p.y - c.y) <= half.y) ++covering;
        }
        // A corner of the grid meets two streets, an inner crossing four.
        EXPECT_GE(covering, 2) << n.x << ", " << n.z;
    }
    expectInsideMap("streets");
}

// Levels 2, 7 and 8 start the bus heading west, north and south.
class MapDrive : public Map, public ::testing::WithParamInterface<int> {};

TEST_P(MapDrive, TheBusMarkerFollowsTheBusNorthUpAndPointsItsWay) {
    startLevel(GetParam(), 3);
    frame(60); // on its wheels
    Vec3 ground0 = bus();
    Vec2 map0 = at("Bus");
    Input::pressKey("up");
    frame(240);
    Input::releaseKey("up");
    frame();
    Vec2 moved = at("Bus") - map0;
    // Without real movement the direction check below would compare noise; 240 frames give the bus
    // four seconds to cover the distance.
    ASSERT_GT(glm::length(flat(bus() - ground0)), 5.0f) << "the bus did not drive";
    expectSameWay(moved, flat(bus() - ground0), "driving");
    // The bus keeps to the streets, and so does its marker.
    Vec2 m = at("Bus");
    bool onStreet = false;
    for (Transform* s : part("Roads")->transform.children()) {
        auto* rt = s->object().getComponent<RectTransform>();
        Vec2 half = 0.5f * rt->sizeDelta, c(rt->anchoredPosition);
        onStreet = onStreet || (std::fabs(m.x - c.x) <= half.x && std::fabs(m.y - c.y) <= half.y);
    }
    EXPECT_TRUE(onStreet) << m.x << ", " << m.y;

    // The heading tick, as drawn, points where the bus faces.
    auto nodes = mapNodes();
    // The window positions of the laid-out nodes are needed here: the tick's anchored position is
    // relative to its parent and would not show the parent's turn.
    const ui::UiNode *dot = nullptr, *tick = nullptr;
    for (const ui::UiNode& n : nodes) {
        if (n.object == part("Bus")) dot = &n;
        if (n.object == part("Bus/Heading")) tick = &n;
    }
    ASSERT_TRUE(dot && tick);
    Vec2 pointing = tick->toWindow(tick->rect.center()) - dot->toWindow(dot->rect.center());
    expectSameWay(pointing, flat(manager().Vehicle->transform.forward()), "heading");
}

// These values are level numbers handed to startLevel, not angles.
INSTANTIATE_TEST_SUITE_P(Headings, MapDrive, ::testing::Values(2, 7, 8));

TEST_F(Map, TheBayMarkerShowsThePickUpThenTheDropOff) {
    startLevel(1, 1);
    frame(30);
    // Starts as the opposite of the expected answer, so the check below passes only if `activeBay`
    // really wrote it.
    bool dropOff = true;
    Transform* pick = BayFinder::activeBay(manager(), &dropOff);
    ASSERT_NE(pick, nullptr);
    ASSERT_FALSE(dropOff);
    ASSERT_TRUE(part("Bay")->activeSelf());
    EXPECT_EQ(part("Bay")->getComponent<Image>()->color, map().pickUpColor);
    Vec2 pickOnMap = at("Bay");
    Vec2 pickGround = flat(pick->position() - bus());
    expectSameWay(pickOnMap - at("Bus"), pickGround, "pick-up");
    // Map units per ground unit. Offsets from the bus marker are used so that the map's origin
    // cancels out; the drop-off must later give the same scale within 2 percent.
    float pickScale = glm::length(pickOnMap - at("Bus")) / glm::length(pickGround);

    Autopilot::setEnabled(true);
    // 12000 frames, or 200 seconds of game time at 60 frames a second.
    int limit = 200 * 60;
    frameUntil(
        [&] {
            GameManager* gm = GameManager::instance.get(); // gone if the level ends
            // A vanished manager ends the wait as well, and the two asserts after the loop tell
            // that ending from a delivery. With no active bay the wait goes on, whatever `dropOff`
            // holds.
            return !gm || (BayFinder::activeBay(*gm, &dropOff) && dropOff);
        },
        limit);
    Autopilot::setEnabled(false);
    ASSERT_TRUE(GameManager::instance.get()) << "the level ended before the drop-off";
    ASSERT_TRUE(dropOff) << "the autopilot did not deliver the pick-up";
    // One more frame lets the map catch up with the bay change that ended the wait.
    frame();
    Transform* drop = BayFinder::activeBay(manager(), &dropOff);
    ASSERT_NE(drop, nullptr);
    ASSERT_TRUE(part("Bay")->activeSelf());
    EXPECT_EQ(part("Bay")->getComponent<Image>()->color, map().dropOffColor);
    Vec2 dropGround = flat(drop->position() - bus());
    Vec2 dropOnMap = at("Bay") - at("Bus");
    expectSameWay(dropOnMap, dropGround, "drop-off");
    EXPECT_NEAR(glm::length(dropOnMap) / glm::length(dropGround), pickScale, 0.02f * pickScale);
    // On level 1 the drop-off is across the street from the pick-up, at the town's edge.
    EXPECT_NEAR(glm::length(at("Bay") - pickOnMap), pickScale * glm::length(flat(drop->position() - pick->position())),
                0.02f * pickScale * glm::length(flat(drop->position() - pick->position())));
}

TEST_F(Map, MarkersStayInsideTheMapWhereverTheyAre) {
    startLevel(2, 1);
    world->clock().timeScale = 0; // nothing moves but what the test moves
    // Covers each side, a diagonal, and distances so large that the raw map position would be far
    // outside the map.
    const Vec3 far[] = {{5000, 0, 0}, {-5000, 0, 0}, {0, 0, 5000}, {0, 0, -5000}, {900, 0, -900}, {-1e9f, 0, 1e9f}};
    SceneObject* point = manager().currentParkingPoint();
    ASSERT_NE(point, nullptr);
    for (Vec3 p : far) {
        SCOPED_TRACE(p.x);
        SCOPED_TRACE(p.z);
        manager().Vehicle->transform.setPosition(p);
        // The bay goes to the opposite side, so both markers are out of range in the same frame.
        point->transform.setPosition(-p);
        frame();
        ASSERT_TRUE(part("Bus")->activeInHierarchy());
        ASSERT_TRUE(part("Bay")->activeInHierarchy());
        // Pinned to the edge on the side the bus went.
        Vec2 m = at("Bus");
        // On an axis where the bus stands at 0, the marker's sign depends on where the map is
        // centred, so it is not checked. For {900, 0, -900} the marker must sit right of and below
        // the centre.
        if (p.x != 0) {
            EXPECT_EQ(std::signbit(m.x), std::signbit(p.x));
        }
        if (p.z != 0) {
            EXPECT_EQ(std::signbit(m.y), std::signbit(p.z));
        }
        expectInsideMap("far away");
    }
    // No side can be expected for such a position; the only demand is that nothing drawn leaves
    // the map.
    Vec3 lost{std::nanf(""), 0, 0};
    manager().Vehicle->transform.setPosition(lost);
    frame();
    expectInsideMap("not a number");
}

TEST_F(Map, FramesMoveTheMarkersWithoutMakingNewParts) {
    startLevel(2, 1);
    // startLevel has already run a frame, so parts built on the first frame are in this count.
    size_t parts = mapParts();
    SceneObject* marker = part("Bus");
    Vec2 before = at("Bus");
    Input::pressKey("up");
    frame(180);
    Input::releaseKey("up");
    EXPECT_EQ(mapParts(), parts);
    // The same pointer shows that the marker was moved, not replaced by a new one, which an equal
    // count could hide.
    EXPECT_EQ(part("Bus"), marker);
    // Without this, a map that never updates would pass.
    EXPECT_GT(glm::length(at("Bus") - before), 0.5f);
}

// A hand-made town with a broken road graph: bad street ends are left out, a
// diagonal street is turned, and with no level running no marker shows.
TEST_F(Map, ABrokenRoadGraphDrawsOnlyItsSoundStreets) {
    world->scenes().setBuildOrder({"Test"});
    world->scenes().addSceneSource("Test", {{"objects", nlohmann::json::array()}});
    ASSERT_TRUE(world->scenes().loadNow("Test"));
    SceneObject& level = world->createObject("Level");
    auto* graph = level.addComponent<AutopilotDriver>();
    graph->nodes = {{0, 0, 0}, {100, 0, 0}, {std::nanf(""), 0, 0}, {0, 0, 100}};
    // With four nodes, {0, 1}, {0, 3} and {1, 3} are sound. The others have an index out of range
    // (7 and -1), a single end, or an end at node 2, whose x is not a number. That leaves the
    // three streets expected below.
    graph->edges = {{0, 1}, {1, 7}, {-1, 0}, {0}, {0, 2}, {0, 3}, {1, 3}, {2, 2}};
    SceneObject& hud = world->createObject("HUD");
    hud.addComponent<Canvas>();
    SceneObject& mapObj = world->createObject("Map", &hud.transform);
    auto* rt = mapObj.addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {1, 0};
    rt->anchoredPosition = {-120, 120, 0};
    rt->sizeDelta = {200, 200};
    auto* map = mapObj.addComponent<MiniMap>();
    map->roads = graph;
    map->roadWidth = 500; // far too wide for the map: drawn narrower
    frame();
    Transform* streets = mapObj.transform.find("Roads");
    ASSERT_NE(streets, nullptr);
    ASSERT_EQ(streets->childCount(), 3);
    int turned = 0;
    for (Transform* s : streets->children())
        if (std::fabs(s->localRotation().w) < 0.9999f) ++turned;
    EXPECT_EQ(turned, 1) << "only the diagonal street is turned";
    EXPECT_FALSE(mapObj.transform.find("Bus")->object().activeSelf());
    EXPECT_FALSE(mapObj.transform.find("Bay")->object().activeSelf());
    for (const ui::UiNode& n : ui::collect(*world, 1280, 720)) {
        if (n.object->transform.parent() != streets) continue;
        for (Vec2 c : corners(n)) {
            // The map's centre is 120 in from the right and 120 up, and it is 200 wide and high,
            // so it spans 1060 to 1260 across and 20 to 220 upwards.
            EXPECT_GE(c.x, 1280 - 220 - 0.01f);
            EXPECT_LE(c.x, 1280 - 20 + 0.01f);
            EXPECT_GE(c.y, 20 - 0.01f);
            EXPECT_LE(c.y, 220 + 0.01f);
        }
    }
}

} // namespace
} // namespace bl::test
