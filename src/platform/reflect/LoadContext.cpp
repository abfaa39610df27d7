/*
 * Turns reference strings into object pointers and runs the steps queued by later(). lookup() sees
 * only what `ids` and `roots` hold, so both must be filled before resolve() is called.
 */
#include "platform/reflect/LoadContext.h"

#include "platform/scene/SceneObject.h"

namespace bl {

SceneObject* LoadContext::lookup(const std::string& ref) const {
    if (ref.empty()) return nullptr;
    if (ref[0] == '#') {
        auto it = ids.find(ref.substr(1));
        return it == ids.end() ? nullptr : it->second;
    }
    if (templateFile) {
        if (roots.empty()) return nullptr;
        if (ref == ".") return roots[0];
        Transform* t = roots[0]->transform.find(ref);
        return t ? &t->object() : nullptr;
    }
    size_t slash = ref.find('/');
    std::string first = ref.substr(0, slash);
    // Roots may share a name: for "A/B", a root "A" without "B" is passed over and the next "A" is
    // tried.
    for (SceneObject* r : roots) {
        if (r->name != first) continue;
        if (slash == std::string::npos) return r;
        Transform* t = r->transform.find(std::string_view(ref).substr(slash + 1));
        if (t) return &t->object();
    }
    return nullptr;
}

void LoadContext::resolve() {
    // Fix-ups may add more (a template instance inside the file adds its own).
    for (size_t i = 0; i < fixups_.size(); ++i) {
        // The first failure ends the run, before the queue is cleared.
        try {
            fixups_[i].fn();
        } catch (const LoadError&) {
            where = fixups_[i].where;
            throw;
        }
    }
    fixups_.clear();
}

} // namespace bl
