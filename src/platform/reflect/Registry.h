#pragma once
// Component types by their scene-data name. The game registers every type once at
// start-up (app/ does it), before any scene is read.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class Registry {
public:
    static Registry& get();

    template <typename T> TypeInfo& add(std::string name) {
        TypeInfo& info = typeInfoFor<T>();
        if (byName_.count(name)) return info; // registering twice is harmless
        if (!info.fields.empty() || !info.methods.empty()) {
            // Reflected already under another name: keep the first reflection.
        } else if constexpr (requires(Reflection<T>& r) { T::reflect(r); }) {
            info.name = name;
            Reflection<T> r(info);
            T::reflect(r);
        }
        info.name = name;
        byName_[info.name] = &info;
        order_.push_back(&info);
        return info;
    }

    const TypeInfo* find(std::string_view name) const {
        auto it = byName_.find(std::string(name));
        return it == byName_.end() ? nullptr : it->second;
    }
    const std::vector<const TypeInfo*>& all() const { return order_; }

private:
    std::unordered_map<std::string, const TypeInfo*> byName_;
    std::vector<const TypeInfo*> order_;
};

} // namespace bl
