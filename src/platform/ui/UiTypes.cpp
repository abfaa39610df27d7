/*
 * Ties user-interface component classes to the type names scene data uses for them, by adding them
 * to the one shared Registry.
 */
#include "platform/ui/UiTypes.h"

#include "platform/reflect/Registry.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PointerCalls.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SteeringWheel.h"

namespace bl {

// The strings belong to the scene format: a class can be renamed in C++, but changing its string
// would leave existing scene data naming a type that is no longer registered here.
void registerUiTypes() {
    Registry& r = Registry::get();
    r.add<RectTransform>("RectTransform");
    r.add<Image>("Image");
    r.add<Text>("Text");
    r.add<CanvasGroup>("CanvasGroup");
    r.add<Slider>("Slider");
    r.add<PointerCalls>("PointerCalls");
    r.add<Scrollbar>("Scrollbar");
    r.add<SteeringWheel>("SteeringWheel");
    r.add<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    r.add<VerticalLayoutGroup>("VerticalLayoutGroup");
    r.add<GridLayoutGroup>("GridLayoutGroup");
    r.add<ScaleToFit>("ScaleToFit");
    r.add<SafeArea>("SafeArea");
    r.add<RectMask>("RectMask");
    r.add<SwipeScroll>("SwipeScroll");
    r.add<BackKey>("BackKey");
}

} // namespace bl
