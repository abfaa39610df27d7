#pragma once
// A horizontal slider: a value between minValue and maxValue (0 and 1 unless the
// scene says otherwise), shown by a fill image and a handle, dragged with the mouse
// or a finger. The slider's own object needs a graphic (its track) to catch
// presses; a press anywhere on it (or on the handle) jumps the value to the
// pointer and drags it until the release.
//   { "type": "Slider", "value": 0.4, "minValue": 0, "maxValue": 1, "interactable": true,
//     "fillRect": "Volume/Fill", "handleRect": "Volume/Handle",
//     "onValueChanged": [ { "target": "#panel", "component": "Settings", "method": "OnVolume" } ] }
// fillRect is an Image whose fillAmount shows the fraction (a horizontal fill);
// the handle's anchors are moved along the track to the fraction, so a handle
// authored with anchoredPosition x 0 sits on the value. The calls (the same kind as
// a Button's onClick) run whenever the value changes, from the pointer or from code.
#include <vector>

#include "platform/reflect/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace bl {

class Slider : public PointerListener {
public:
    bool interactable = true;
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    Ref<Image> fillRect;
    Ref<RectTransform> handleRect;
    std::vector<ButtonCall> onValueChanged;

    // Clamped into minValue..maxValue; the calls run when the value changed.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // Where the value sits between minValue and maxValue, 0..1.
    float normalizedValue() const;
    bool respondsToPresses() const override { return interactable; }

    // Called after the scene-data calls on every change (game code).
    void addListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }

    void awake() override;
    void onPointerDownAt(Vec2 window) override;
    void onPointerDrag(Vec2 window) override;
    void onPointerUp() override { dragging_ = false; }
    bool dragging() const { return dragging_; }

    static void reflect(Reflection<Slider>& r);

private:
    void dragTo(float x);
    void showValue();

    bool dragging_ = false;
    std::vector<std::function<void(float)>> listeners_;
};

} // namespace bl
