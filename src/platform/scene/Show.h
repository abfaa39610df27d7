#pragma once
// Showing and hiding objects the scene data may have left unset or that may be gone
// with their scene: an empty or stale reference does nothing.
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

namespace bl {

inline void show(SceneObject* o, bool on) {
    if (o) o->setActive(on);
}
inline void show(const Ref<SceneObject>& o, bool on) { show(o.get(), on); }

} // namespace bl
