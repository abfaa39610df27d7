#pragma once
// The HUD's map, bottom right: the whole town, north (+z) up and east (+x) right,
// its streets drawn once as thin strips, and two markers moved every frame: the
// bus (a dot with a tick for its heading) and the bay the pick-and-drop sign points
// at (yellow for a pick-up, green for a drop-off). Markers keep inside the map.
//   { "type": "MiniMap", "roads": "Level", "roadWidth": 14 }
// The streets come from the road graph the built-in driver follows. All the map's
// pieces are made at start; a frame only moves and turns them.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/ui/Graphic.h"

namespace bl {

class AutopilotDriver;
class RectTransform;

class MiniMap : public Component {
public:
    Ref<AutopilotDriver> roads;
    float roadWidth = 14;       // metres; drawn at least 2 map units wide
    float margin = 14;          // map units round the town's crossings (at least a marker's reach)
    Color roadColor{0.78f, 0.78f, 0.82f, 0.9f};
    Color busColor{0.2f, 0.6f, 1.0f, 1.0f};
    Color pickUpColor{1.0f, 0.85f, 0.1f, 1.0f};
    Color dropOffColor{0.2f, 0.95f, 0.35f, 1.0f};

    void start() override;
    void lateUpdate() override;
    static void reflect(Reflection<MiniMap>& r);

    // A ground point in map units from the map's centre (x right, y up), kept far
    // enough inside the map for a marker's whole art. Public for tests.
    Vec2 toMap(Vec3 world) const;
    // The map's size in map units.
    Vec2 size() const { return size_; }

private:
    SceneObject& strip(const char* name, Vec2 at, Vec2 dims, float turnDegrees, Color c, Transform& parent);
    void place(SceneObject& o, Vec2 at, float turnDegrees);

    Vec2 size_{200, 200};
    Vec2 centre_{0, 0}; // of the town, ground x and z
    float scale_ = 1;   // map units per metre
    Ref<SceneObject> bus_;
    Ref<SceneObject> bay_;
    Ref<Image> bayDot_;
};

} // namespace bl
