/*
 * Walks the shown buttons from the last to the first and clicks the first one whose object has
 * both an enabled BackKey and an interactable Button. At most one button is clicked per press.
 */
#include "platform/ui/BackKey.h"

#include "platform/log/Log.h"
#include "platform/scene/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiQuery.h"

namespace bl {

bool BackKey::press(World& world, int width, int height) {
    auto shown = ui::shownButtons(world, width, height);
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        auto* key = it->object->getComponent<BackKey>();
        auto* button = it->object->getComponent<Button>();
        if (!key || !key->enabled() || !button || !button->interactable) continue;
        BL_INFO("back key: ", it->path);
        button->click();
        return true;
    }
    return false;
}

} // namespace bl
