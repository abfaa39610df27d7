// The slider and the press/release calls, from scene data: dragging maps the
// pointer across the track to the value, clamps it, shows it in the fill and the
// handle, and runs the value-changed calls; held buttons get their down and up
// calls, and a disabled one does not start.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerCalls.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiTypes.h"

namespace bl::testing {
namespace {

using nlohmann::json;

// The target of the calls named in the scene data. All three methods write to one list, so a test
// can check the order of the calls as well as their number.
class SliderProbe : public Component {
public:
    std::vector<std::string> calls;
    void Changed() { calls.push_back("changed"); }
    void Down() { calls.push_back("down"); }
    void Up() { calls.push_back("up"); }
    static void reflect(Reflection<SliderProbe>& r) {
        // The strings are what the "method" entries in the scene text are matched against, so they
        // have to stay the same in both places.
        r.method("Changed", &SliderProbe::Changed).method("Down", &SliderProbe::Down).method("Up", &SliderProbe::Up);
    }
};

// A 1280 x 720 canvas at scale 1: the track spans x 440 .. 840 at y 360; the hold
// button sits at (640, 560).
constexpr int kTrackLeft = 440, kTrackWidth = 400, kTrackY = 360;
// The canvas centre is (640, 360). The track is 400 wide around it, which gives 440 to 840. The
// button's anchoredPosition of -200 moves it down, and as window y grows downwards that is 360 +
// 200 = 560.
constexpr int kHoldX = 640, kHoldY = 560;

// Builds the scene from fixed text and then sets the four slider fields a test wants to vary,
// which the text leaves out.
json scene(float value, float minValue, float maxValue, bool interactable) {
    json s = json::parse(R"({ "objects": [
      { "name": "Level", "components": [ { "type": "SliderProbe" } ] },
      { "name": "UI", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Volume", "components": [
            { "type": "RectTransform", "sizeDelta": [400, 40] },
            { "type": "Image" },
            { "type": "Slider", "fillRect": "UI/Volume/Fill", "handleRect": "UI/Volume/Handle",
              "onValueChanged": [ { "target": "Level", "component": "SliderProbe", "method": "Changed" } ] } ],
          "children": [
            { "name": "Fill", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                                  "sizeDelta": [0, 0] }, { "type": "Image" } ] },
            { "name": "Handle", "components": [ { "type": "RectTransform", "sizeDelta": [30, 60] },
                                                 { "type": "Image" } ] } ] },
        { "name": "Hold", "components": [
            { "type": "RectTransform", "anchoredPosition": [0, -200, 0], "sizeDelta": [80, 80] },
            { "type": "Image" }, { "type": "Button" },
            { "type": "PointerCalls",
              "onPointerDown": [ { "target": "Level", "component": "SliderProbe", "method": "Down" } ],
              "onPointerUp": [ { "target": "Level", "component": "SliderProbe", "method": "Up" } ] } ] } ] } ] })");
    // Reached by position: the second root is UI, its first child Volume, and the third component
    // there the Slider. Anything put before one of these in the text above shifts the index.
    json& slider = s["objects"][1]["children"][0]["components"][2];
    slider["value"] = value;
    slider["minValue"] = minValue;
    slider["maxValue"] = maxValue;
    slider["interactable"] = interactable;
    return s;
}

class SliderTest : public WorldFixture {
protected:
    // The types must be registered before load() reads a scene that names them. The screen size
    // matches the canvas, so one canvas unit is one window pixel.
    SliderTest() {
        registerUiTypes();
        registerRenderTypes();
        Registry::get().add<SliderProbe>("SliderProbe");
        UiInput::setScreenSize(1280, 720);
    }
    // UiInput is used through static calls and does not belong to a fixture, so a press still held
    // at the end of a test is cancelled here before it can reach the next one.
    ~SliderTest() override { UiInput::cancelAll(); }

    void load(float value = 0.5f, float minValue = 0, float maxValue = 1, bool interactable = true) {
        auto& s = world.scenes();
        s.setBuildOrder({"Menu"});
        s.addSceneSource("Menu", scene(value, minValue, maxValue, interactable));
        ASSERT_TRUE(s.loadNow("Menu")) << s.lastError();
        // Plain pointers into the loaded scene; they hold only as long as that scene does.
        slider = world.findObjectOfType<Slider>();
        probe = world.findObjectOfType<SliderProbe>();
        ASSERT_TRUE(slider && probe);
    }
    // Window x of a fraction of the track.
    static int at(float t) { return kTrackLeft + int(std::lround(t * kTrackWidth)); }
    // The probe also lists presses and releases, so only the "changed" entries are counted.
    int changes() const {
        int n = 0;
        for (auto& c : probe->calls) n += c == "changed";
        return n;
    }

    Slider* slider = nullptr;
    SliderProbe* probe = nullptr;
};

TEST_F(SliderTest, DraggingMapsThePointerAcrossTheTrackAndClamps) {
    load(0.5f);
    EXPECT_FLOAT_EQ(slider->fillRect->fillAmount, 0.5f) << "the authored value is shown from the start";

    UiInput::pointerDown(at(0.25f), kTrackY);
    // at(0.25) is 440 + 100 = 540. The tolerance of 0.005 is two pixels on a track of 400.
    EXPECT_NEAR(slider->value, 0.25f, 0.005f) << "a press jumps to the pointer";
    EXPECT_TRUE(slider->dragging());
    // Moves keep dragging, even off the track's height and past its ends.
    UiInput::pointerMove(at(0.8f), kTrackY + 200);
    EXPECT_NEAR(slider->value, 0.8f, 0.005f);
    EXPECT_NEAR(slider->fillRect->fillAmount, 0.8f, 0.005f);
    EXPECT_NEAR(slider->handleRect->anchorMin.x, 0.8f, 0.005f);
    // Both anchors move together, so the handle is shifted along the track and keeps its own width
    // instead of being stretched.
    EXPECT_EQ(slider->handleRect->anchorMin.x, slider->handleRect->anchorMax.x);
    UiInput::pointerMove(at(0) - 300, kTrackY);
    EXPECT_EQ(slider->value, 0.0f);
    UiInput::pointerMove(at(1) + 300, kTrackY);
    EXPECT_EQ(slider->value, 1.0f);
    // The four changes are to 0.25, 0.8, 0 and 1.
    EXPECT_EQ(changes(), 4) << "one call per change";
    UiInput::pointerMove(at(1) + 400, kTrackY);
    EXPECT_EQ(changes(), 4) << "staying at the end is no change";

    UiInput::pointerUp(at(1) + 400, kTrackY);
    EXPECT_FALSE(slider->dragging());
    UiInput::pointerMove(at(0.1f), kTrackY);
    EXPECT_EQ(slider->value, 1.0f) << "released: moves do nothing";
}

TEST_F(SliderTest, ARangeOtherThanZeroToOne) {
    // 15 lies halfway from 10 to 20, so it is shown as 0.5. At three quarters of the track the
    // value is 10 + 0.75 * 10 = 17.5, and the tolerance of 0.05 is again two pixels.
    load(15, 10, 20);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);
    UiInput::pointerDown(at(0.75f), kTrackY);
    EXPECT_NEAR(slider->value, 17.5f, 0.05f);
    UiInput::pointerUp(at(0.75f), kTrackY);
    slider->setValue(3);
    EXPECT_EQ(slider->value, 10.0f);
    // NaN compares false with every number, so clamping by comparison alone could let it through
    // to the fill and the handle.
    slider->setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slider->value, 10.0f) << "not a number falls to the minimum";
}

TEST_F(SliderTest, ValuesFromCodeAreClampedAndNotifyOnlyWhenAsked) {
    // 1.7 is cut to 1 and counts as one change. Setting 0.3 without notice moves the fill but
    // leaves the count at 1, and -2 is then cut to 0 as the second change.
    load(0.5f);
    slider->setValue(1.7f);
    EXPECT_EQ(slider->value, 1.0f);
    EXPECT_EQ(changes(), 1);
    slider->setValueWithoutNotify(0.3f);
    EXPECT_FLOAT_EQ(slider->value, 0.3f);
    EXPECT_FLOAT_EQ(slider->fillRect->fillAmount, 0.3f);
    EXPECT_EQ(changes(), 1);
    slider->setValue(-2);
    EXPECT_EQ(slider->value, 0.0f);
    EXPECT_EQ(changes(), 2);
}

// 4 is outside the default range of 0 to 1. Both the value and the fill must be right straight
// after loading, before any input or frame.
TEST_F(SliderTest, AnAuthoredValueOutOfRangeIsClampedWhenTheSceneLoads) {
    load(4.0f);
    EXPECT_EQ(slider->value, 1.0f);
    EXPECT_EQ(slider->fillRect->fillAmount, 1.0f);
}

// A whole press, drag and release is sent, so neither the jump on pressing nor the moves after it
// may get through.
TEST_F(SliderTest, ANonInteractableSliderIgnoresThePointer) {
    load(0.4f, 0, 1, false);
    UiInput::pointerDown(at(0.9f), kTrackY);
    UiInput::pointerMove(at(0.1f), kTrackY);
    UiInput::pointerUp(at(0.1f), kTrackY);
    EXPECT_FLOAT_EQ(slider->value, 0.4f);
    EXPECT_EQ(changes(), 0);
}

TEST_F(SliderTest, HeldButtonsCallOnPressAndRelease) {
    load();
    UiInput::pointerDown(kHoldX, kHoldY);
    // The press is reported at once, without waiting for the release.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"down"}));
    // Disabled while held (a step reached its end): the release still comes, even
    // away from the button.
    Button* b = world.findObjectOfType<Button>();
    // Both switches are turned off during the press. The button that was pressed is still owed its
    // up call, or whatever it had started would never be told to stop.
    b->setEnabled(false);
    b->interactable = false;
    UiInput::pointerUp(10, 10);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"down", "up"}));

    // A disabled button does not start a press.
    UiInput::pointerDown(kHoldX, kHoldY);
    // The list stays at two: a press that was refused must not produce an up call either.
    UiInput::pointerUp(kHoldX, kHoldY);
    EXPECT_EQ(probe->calls.size(), 2u);
    // Only switched off, or only not interactable: no press either.
    b->setEnabled(true);
    // The button is enabled again but interactable is still false, and that alone is enough to
    // refuse the press.
    UiInput::pointerDown(kHoldX, kHoldY);
    UiInput::pointerUp(kHoldX, kHoldY);
    EXPECT_EQ(probe->calls.size(), 2u);
    // With both switches on again the button works as before, so the refused presses have left
    // nothing behind that blocks it.
    b->interactable = true;
    UiInput::pointerDown(kHoldX, kHoldY);
    UiInput::pointerUp(kHoldX, kHoldY);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"down", "up", "down", "up"}));
}

} // namespace
} // namespace bl::testing
