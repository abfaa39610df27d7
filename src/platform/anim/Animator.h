#pragma once
// Animation state parameters of a scene object (a door's "DoorOpen", a passenger's
// "IsParked"). The game sets them; what is drawn follows them: the renderer and the
// procedural animations read the parameters every frame.
#include <map>
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class Animator : public Component {
public:
    void setBool(const std::string& name, bool value);
    // A parameter never set reads false.
    bool getBool(const std::string& name) const;
    const std::map<std::string, bool>& bools() const { return bools_; }

    static void reflect(Reflection<Animator>& r);

private:
    std::map<std::string, bool> bools_;
};

void registerAnimTypes();

} // namespace bl
