#pragma once
// Scene-data calls on press and release, for buttons that act while held (a
// hold-to-step "+" button): it goes next to the Button on the same object.
//   { "type": "PointerCalls",
//     "onPointerDown": [ { "target": "#panel", "component": "Settings", "method": "StepDown" } ],
//     "onPointerUp":   [ { "target": "#panel", "component": "Settings", "method": "StepUp" } ] }
// A press starts only while the Button beside it (if any) is enabled and
// interactable, so a disabled button does not step; the release of a press that
// started always comes, even when the button has been disabled meanwhile or the
// pointer has left it, so a held step always ends.
#include <vector>

#include "platform/reflect/Reflection.h"
#include "platform/ui/Button.h"

namespace bl {

class PointerCalls : public PointerListener {
public:
    std::vector<ButtonCall> onPointerDownCalls;
    std::vector<ButtonCall> onPointerUpCalls;

    void onPointerDown() override;
    void onPointerUp() override;
    bool held() const { return held_; }

    static void reflect(Reflection<PointerCalls>& r);

private:
    bool held_ = false;
};

} // namespace bl
