/*
 * Turns one object spec of a scene or template into staged scene objects, recursing through
 * children and template copies. For each object, build makes or copies the object first, then
 * applies its common keys, adds its components and builds its children. ctx travels through the
 * whole recursion: it collects ids, holds the nesting depth and the templates being copied, and
 * keeps in ctx.where the place being read. A bad value throws LoadError at once and leaves the
 * half-built objects behind, so the caller discards them by scene id and adds ctx.where to the
 * message. The caller also records the roots and resolves the context once the objects exist.
 */
#include "platform/scene/SceneLoader.h"

#include <algorithm>

#include "platform/reflect/FieldCodec.h"
#include "platform/reflect/NodeCodec.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Prefab.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"

namespace bl::SceneLoader {

namespace {

// ctx.where = a + b + c, in the string's own buffer.
void setWhere(LoadContext& ctx, const std::string& a, const char* b, std::string_view c) {
    // c must not view into ctx.where, because assign overwrites that buffer before c is appended.
    ctx.where.assign(a).append(b).append(c);
}

// Reads a value the plain way when it can, else as JSON through the field's codec.
template <typename V> void readValue(SceneNode n, V& v, LoadContext& ctx) {
    if (!NodeCodec<V>::read(n, v)) FieldCodec<V>::read(n.toJson(), v, ctx);
}

// Applies the keys in the order they stand in the spec. For a template copy the object already
// carries the template's values, so a key given here replaces that value and an absent key leaves
// it. Unknown keys throw, so a misspelt key is reported instead of being ignored.
void applyCommon(SceneObject& o, SceneNode spec, LoadContext& ctx, const std::string& path) {
    for (size_t i = 0; i < spec.size(); ++i) {
        std::string_view k = spec.key(i);
        // These three keys are handled by build, before and after this call; without the skip they
        // would end up as unknown keys.
        if (k == "components" || k == "children" || k == "prefab" || (!k.empty() && k[0] == '_')) continue;
        setWhere(ctx, path, ": ", k);
        SceneNode v = spec.member(i);
        if (k == "name") {
            readValue(v, o.name, ctx);
        } else if (k == "tag") {
            readValue(v, o.tag, ctx);
        } else if (k == "layer") {
            int layer = o.layer();
            readValue(v, layer, ctx);
            // The check comes before setLayer, so the object never receives a value outside 0..31
            // from scene data.
            if (layer < 0 || layer > 31) throw LoadError("layer must be 0..31");
            o.setLayer(layer);
        } else if (k == "active") {
            bool a = true;
            readValue(v, a, ctx);
            o.setActive(a); // staged: only records the flag
        } else if (k == "position") {
            Vec3 x = o.transform.localPosition();
            readValue(v, x, ctx);
            o.transform.setLocalPosition(x);
        } else if (k == "rotation") {
            Quat x = o.transform.localRotation();
            readValue(v, x, ctx);
            o.transform.setLocalRotation(x);
        } else if (k == "scale") {
            Vec3 x = o.transform.localScale();
            readValue(v, x, ctx);
            o.transform.setLocalScale(x);
        } else if (k == "id") {
            if (!v.isString() || v.string().empty()) throw LoadError("id must be a non-empty string");
            std::string id(v.string());
            // emplace does not replace an existing entry, so the second use of an id in one
            // context throws. A template is built with a context of its own, so two copies of it
            // can both contain the id "door" without a clash.
            if (!ctx.ids.emplace(id, &o).second) throw LoadError("id '" + id + "' is used twice");
        } else {
            throw LoadError("unknown key '" + std::string(k) + "'");
        }
    }
}

void addComponents(SceneObject& o, SceneNode list, LoadContext& ctx, const std::string& path) {
    setWhere(ctx, path, ": components", {});
    if (!list.isArray()) throw LoadError("components must be an array");
    for (size_t i = 0; i < list.size(); ++i) {
        SceneNode cs = list.item(i);
        setWhere(ctx, path, ": components[", std::to_string(i));
        ctx.where += ']';
        if (!cs.isObject()) throw LoadError("a component must be an object");
        // The type is looked up by key, so it need not be the first member of the component.
        std::optional<std::string_view> t = cs.findString("type");
        if (!t) throw LoadError("a component needs a \"type\" string");
        const TypeInfo* type = Registry::get().find(*t);
        if (!type) throw LoadError("unknown component type '" + std::string(*t) + "'");
        // create stays empty for a type that is abstract or has no default constructor (see
        // typeInfoFor).
        if (!type->create) throw LoadError("component type '" + type->name + "' cannot be created");
        Component* c = o.addComponent(*type);
        for (size_t m = 0; m < cs.size(); ++m) {
            std::string_view k = cs.key(m);
            if (k == "type" || (!k.empty() && k[0] == '_')) continue;
            setWhere(ctx, path, ": ", type->name);
            ctx.where.append(".").append(k);
            SceneNode v = cs.member(m);
            // Handled before the field lookup, so a registered field called "enabled" could not be
            // set from scene data.
            if (k == "enabled") {
                bool e = true;
                readValue(v, e, ctx);
                c->setEnabled(e); // staged: only records the flag
                continue;
            }
            const FieldInfo* f = type->findField(k);
            if (!f) throw LoadError("unknown field");
            // The plain reader is optional and may decline by returning false; the value then
            // takes the slower way through a JSON copy, with ctx at hand.
            if (f->loadPlain && f->loadPlain(*c, v)) continue;
            f->load(*c, v.toJson(), ctx);
        }
    }
}

void addChildren(World& world, SceneObject& o, SceneNode list, int sceneId, LoadContext& ctx,
                 const std::string& path) {
    setWhere(ctx, path, ": children", {});
    if (!list.isArray()) throw LoadError("children must be an array");
    // Roots have depth 0. An object at depth 62 may have children (63 < 64), but one at depth 63
    // may not (64 >= 64), which gives 64 levels. An empty list is accepted at any depth.
    if (!list.empty() && ctx.depth + 1 >= kMaxObjectDepth)
        throw LoadError("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    ++ctx.depth;
    std::string childPath;
    for (size_t i = 0; i < list.size(); ++i) {
        SceneNode cs = list.item(i);
        std::optional<std::string_view> name = cs.findString("name");
        childPath.assign(path).append("/");
        // The path is for messages: a child named "Door" of "Bus" reads "Bus/Door", and an unnamed
        // third child reads "Bus/[2]".
        if (name) childPath.append(*name);
        else childPath.append("[").append(std::to_string(i)).append("]");
        build(world, cs, sceneId, &o.transform, ctx, childPath);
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

SceneObject& build(World& world, SceneNode spec, int sceneId, Transform* parent, LoadContext& ctx,
                   const std::string& path) {
    ctx.where = path;
    if (!spec.isObject()) throw LoadError("an object must be a JSON object");
    SceneObject* o = nullptr;
    if (SceneNode p = spec.find("prefab")) {
        setWhere(ctx, path, ": prefab", {});
        if (!p.isString()) throw LoadError("prefab must be a template name");
        std::string name(p.string());
        // templates holds the copies now being built, outermost first, not every template used so
        // far. Copying the same template twice side by side is therefore fine, while A copying B
        // copying A stops here and cannot recurse without end.
        if (std::find(ctx.templates.begin(), ctx.templates.end(), name) != ctx.templates.end())
            throw LoadError("template '" + name + "' copies itself (" + chain(ctx.templates, name) + ")");
        const SceneDoc* tpl = ctx.scenes ? ctx.scenes->prefabSpec(name) : nullptr;
        if (!tpl) throw LoadError("no usable template '" + name + "'");
        LoadContext inner;
        inner.file = "prefabs/" + name + ".json";
        inner.scenes = ctx.scenes;
        inner.templateFile = true;
        // The template's root stands in for this object, so it starts at the same depth, and
        // nesting counts on through the copy.
        inner.depth = ctx.depth;
        inner.templates = ctx.templates;
        inner.templates.push_back(name);
        try {
            // The parent is handed down, so it is set where the innermost template finally creates
            // the object.
            o = &build(world, tpl->root(), sceneId, parent, inner, name);
            inner.roots.push_back(o);
            // Resolved before the overriding keys below are applied, against the template's own
            // ids and root only.
            inner.resolve();
        } catch (const LoadError& e) {
            // The outer ctx.where still names the prefab key, so the place inside the template has
            // to be put into the message or it would be lost with inner.
            throw LoadError("in template " + inner.file + ": " + inner.where + ": " + e.what());
        }
    } else {
        o = &world.createStaged("Object", sceneId);
        if (parent) o->transform.setParent(parent, false);
    }
    applyCommon(*o, spec, ctx, path);
    if (SceneNode c = spec.find("components")) addComponents(*o, c, ctx, path);
    if (SceneNode c = spec.find("children")) addChildren(world, *o, c, sceneId, ctx, path);
    return *o;
}

} // namespace bl::SceneLoader
