#include "platform/scene/SceneLoader.h"

#include <algorithm>

#include "platform/reflect/FieldCodec.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Prefab.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"

namespace bl::SceneLoader {

namespace {

void applyCommon(SceneObject& o, const nlohmann::json& spec, LoadContext& ctx, const std::string& path) {
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        const std::string& k = it.key();
        const auto& v = it.value();
        ctx.where = path + ": " + k;
        if (k == "name") {
            FieldCodec<std::string>::read(v, o.name, ctx);
        } else if (k == "tag") {
            FieldCodec<std::string>::read(v, o.tag, ctx);
        } else if (k == "layer") {
            int layer = o.layer();
            FieldCodec<int>::read(v, layer, ctx);
            if (layer < 0 || layer > 31) throw LoadError("layer must be 0..31");
            o.setLayer(layer);
        } else if (k == "active") {
            bool a = true;
            FieldCodec<bool>::read(v, a, ctx);
            o.setActive(a); // staged: only records the flag
        } else if (k == "position") {
            Vec3 x = o.transform.localPosition();
            FieldCodec<Vec3>::read(v, x, ctx);
            o.transform.setLocalPosition(x);
        } else if (k == "rotation") {
            Quat x = o.transform.localRotation();
            FieldCodec<Quat>::read(v, x, ctx);
            o.transform.setLocalRotation(x);
        } else if (k == "scale") {
            Vec3 x = o.transform.localScale();
            FieldCodec<Vec3>::read(v, x, ctx);
            o.transform.setLocalScale(x);
        } else if (k == "id") {
            if (!v.is_string() || v.get<std::string>().empty()) throw LoadError("id must be a non-empty string");
            if (!ctx.ids.emplace(v.get<std::string>(), &o).second)
                throw LoadError("id '" + v.get<std::string>() + "' is used twice");
        } else if (k == "components" || k == "children" || k == "prefab" || (!k.empty() && k[0] == '_')) {
            // handled by the caller, or a comment
        } else {
            throw LoadError("unknown key '" + k + "'");
        }
    }
}

void addComponents(SceneObject& o, const nlohmann::json& list, LoadContext& ctx, const std::string& path) {
    ctx.where = path + ": components";
    if (!list.is_array()) throw LoadError("components must be an array");
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& cs = list[i];
        std::string at = path + ": components[" + std::to_string(i) + "]";
        ctx.where = at;
        if (!cs.is_object()) throw LoadError("a component must be an object");
        auto t = cs.find("type");
        if (t == cs.end() || !t->is_string()) throw LoadError("a component needs a \"type\" string");
        const TypeInfo* type = Registry::get().find(t->get<std::string>());
        if (!type) throw LoadError("unknown component type '" + t->get<std::string>() + "'");
        if (!type->create) throw LoadError("component type '" + type->name + "' cannot be created");
        Component* c = o.addComponent(*type);
        for (auto it = cs.begin(); it != cs.end(); ++it) {
            const std::string& k = it.key();
            if (k == "type" || (!k.empty() && k[0] == '_')) continue;
            ctx.where = path + ": " + type->name + "." + k;
            if (k == "enabled") {
                bool e = true;
                FieldCodec<bool>::read(it.value(), e, ctx);
                c->setEnabled(e); // staged: only records the flag
                continue;
            }
            const FieldInfo* f = type->findField(k);
            if (!f) throw LoadError("unknown field");
            f->load(*c, it.value(), ctx);
        }
    }
}

void addChildren(World& world, SceneObject& o, const nlohmann::json& list, int sceneId, LoadContext& ctx,
                 const std::string& path) {
    ctx.where = path + ": children";
    if (!list.is_array()) throw LoadError("children must be an array");
    if (!list.empty() && ctx.depth + 1 >= kMaxObjectDepth)
        throw LoadError("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    ++ctx.depth;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& cs = list[i];
        std::string name = cs.is_object() && cs.contains("name") && cs["name"].is_string()
                               ? cs["name"].get<std::string>()
                               : "[" + std::to_string(i) + "]";
        build(world, cs, sceneId, &o.transform, ctx, path + "/" + name);
    }
    --ctx.depth;
}

// "A -> B -> A" for a template that would copy itself.
std::string chain(const std::vector<std::string>& templates, const std::string& again) {
    std::string out;
    for (const std::string& t : templates) out += t + " -> ";
    return out + again;
}

} // namespace

SceneObject& build(World& world, const nlohmann::json& spec, int sceneId, Transform* parent, LoadContext& ctx,
                   const std::string& path) {
    ctx.where = path;
    if (!spec.is_object()) throw LoadError("an object must be a JSON object");
    SceneObject* o = nullptr;
    if (auto p = spec.find("prefab"); p != spec.end()) {
        ctx.where = path + ": prefab";
        if (!p->is_string()) throw LoadError("prefab must be a template name");
        std::string name = p->get<std::string>();
        if (std::find(ctx.templates.begin(), ctx.templates.end(), name) != ctx.templates.end())
            throw LoadError("template '" + name + "' copies itself (" + chain(ctx.templates, name) + ")");
        const nlohmann::json* tpl = ctx.scenes ? ctx.scenes->prefabJson(name) : nullptr;
        if (!tpl) throw LoadError("no usable template '" + name + "'");
        LoadContext inner;
        inner.file = "prefabs/" + name + ".json";
        inner.scenes = ctx.scenes;
        inner.templateFile = true;
        inner.depth = ctx.depth;
        inner.templates = ctx.templates;
        inner.templates.push_back(name);
        try {
            o = &build(world, *tpl, sceneId, parent, inner, name);
            inner.roots.push_back(o);
            inner.resolve();
        } catch (const LoadError& e) {
            throw LoadError("in template " + inner.file + ": " + inner.where + ": " + e.what());
        }
    } else {
        o = &world.createStaged("Object", sceneId);
        if (parent) o->transform.setParent(parent, false);
    }
    applyCommon(*o, spec, ctx, path);
    if (auto c = spec.find("components"); c != spec.end()) addComponents(*o, *c, ctx, path);
    if (auto c = spec.find("children"); c != spec.end()) addChildren(world, *o, *c, sceneId, ctx, path);
    return *o;
}

} // namespace bl::SceneLoader
