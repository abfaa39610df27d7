#pragma once
// Lets a scene switch off the button on the same object (OnHide), for a button that
// has done its job for this visit. OnShow is there for the scenes' other half of
// the pair and changes nothing.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class Temporary : public Component {
public:
    void OnShow();
    void OnHide();

    static void reflect(Reflection<Temporary>& r);
};

} // namespace bl
