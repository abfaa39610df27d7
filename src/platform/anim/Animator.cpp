/*
 * Keeps named true/false parameters per object and registers the component type.
 */
#include "platform/anim/Animator.h"

#include "platform/reflect/Registry.h"

namespace bl {

void Animator::setBool(const std::string& name, bool value) { bools_[name] = value; }

bool Animator::getBool(const std::string& name) const {
    // find, unlike operator[], adds no entry for an unknown name.
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::reflect(Reflection<Animator>&) {}

void registerAnimTypes() { Registry::get().add<Animator>("Animator"); }

} // namespace bl
