/*
 * Waits kShowSeconds once the typing has finished, then deactivates the parent object, if there is
 * one, and empties the text.
 */
#include "menus/Typing1.h"

#include "platform/scene/SceneObject.h"

namespace bl {

void Typing1::typedIn() { startRoutine(clear()); }

Routine Typing1::clear() {
    co_await WaitForSeconds{kShowSeconds};
    if (Transform* p = transform().parent()) p->object().setActive(false);
    if (Text* t = textComp.get()) t->text.clear();
}

void Typing1::reflect(Reflection<Typing1>& r) { reflectTyping(r); }

} // namespace bl
