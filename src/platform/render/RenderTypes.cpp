/*
 * Adds the drawing components to the shared Registry under the type names scene data uses, such as
 * "Light".
 */
#include "platform/render/RenderTypes.h"

#include "platform/reflect/Registry.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

namespace bl {

void registerRenderTypes() {
    Registry& r = Registry::get();
    r.add<MeshRenderer>("MeshRenderer");
    r.add<Light>("Light");
    r.add<Canvas>("Canvas");
    r.add<Button>("Button");
}

} // namespace bl
