/*
 * Reads button calls from scene data, runs them on a click, and picks the colour a button shows.
 * Reading checks the component type, method and argument at once, while the target object is
 * filled in by a deferred callback. A click then finds the component on that target by name, so a
 * component that has gone is logged and skipped. Whether a button is held is not stored here but
 * asked of UiInput.
 */
#include "platform/ui/Button.h"

#include "platform/log/Log.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/UiInput.h"

namespace bl {

namespace {

// Whether the text converts to the method's parameter.
bool argFits(const MethodInfo& m, const std::string& arg) {
    switch (m.arg) {
    case ArgKind::None: return true; // any text is ignored
    case ArgKind::String: return true;
    case ArgKind::Int: {
        // The parsed value is thrown away: only success matters here, and invoke() passes the text
        // on to the method again.
        int v = 0;
        return detail::parseArg<int>(arg, v);
    }
    case ArgKind::Float: {
        float v = 0;
        return detail::parseArg<float>(arg, v);
    }
    case ArgKind::Bool: {
        bool v = false;
        return detail::parseArg<bool>(arg, v);
    }
    }
    return false;
}

std::string describe(const ButtonCall& c) { return c.component + "." + c.method; }

} // namespace

void FieldCodec<ButtonCall>::read(const nlohmann::json& j, ButtonCall& v, LoadContext& ctx) {
    if (!j.is_object()) detail::bad(j, "{ \"target\", \"component\", \"method\", \"arg\" }");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        // Keys starting with '_' pass unread, so "_note" is accepted while a misspelt "metod"
        // stops the load.
        if (k != "target" && k != "component" && k != "method" && k != "arg" && (k.empty() || k[0] != '_'))
            throw LoadError("unknown key '" + k + "' in a button call");
    }
    // A missing optional key and an empty string both come out as "", so a call without "arg" is
    // checked against the method as empty text.
    auto str = [&](const char* key, bool required) {
        auto it = j.find(key);
        if (it == j.end()) {
            if (required) throw LoadError(std::string("a button call needs \"") + key + "\"");
            return std::string();
        }
        if (!it->is_string()) detail::bad(*it, "a string");
        return it->get<std::string>();
    };
    std::string path = str("target", true);
    v.component = str("component", true);
    v.method = str("method", true);
    v.arg = str("arg", false);

    const TypeInfo* type = Registry::get().find(v.component);
    if (!type) throw LoadError("no component type '" + v.component + "'");
    const MethodInfo* m = type->findMethod(v.method);
    if (!m) throw LoadError(v.component + " has no method '" + v.method + "'");
    if (!argFits(*m, v.arg)) throw LoadError(describe(v) + " cannot take the argument '" + v.arg + "'");

    ButtonCall* target = &v;
    LoadContext* c = &ctx;
    // The callback keeps the addresses of v and ctx, so both must stay where they are until it has
    // run. If v is an element of a vector such as onClick, that vector must not reallocate in
    // between. The path is a local and is copied.
    ctx.later(ctx.where, [target, path, c] {
        SceneObject* o = c->lookup(path);
        if (!o) throw LoadError("no object '" + path + "' in this file");
        target->target = Ref<SceneObject>(o);
    });
}

bool ButtonCall::invoke() const {
    SceneObject* o = target.get();
    if (!o) {
        BL_WARN("button call ", describe(*this), ": its target is gone");
        return false;
    }
    Component* comp = o->findComponent(component);
    if (!comp) {
        BL_WARN("button call ", describe(*this), ": '", o->name, "' has no ", component);
        return false;
    }
    const MethodInfo* m = comp->type().findMethod(method);
    // The first half catches a method the component's actual type lacks; the second, an argument
    // the method refuses.
    if (!m || !m->call(*comp, arg)) {
        BL_WARN("button call ", describe(*this), " refused '", arg, "'");
        return false;
    }
    return true;
}

// Does not look at interactable, so callers such as BackKey::press check it first. Results of the
// calls are ignored: one that fails does not stop those after it.
void Button::click() {
    // Copies: a call may change the button (or destroy it at the end of the frame).
    auto calls = onClick;
    auto fns = listeners_;
    for (const ButtonCall& c : calls) c.invoke();
    for (auto& fn : fns) fn();
}

bool Button::pressed() const { return UiInput::isPressed(*this); }

Color Button::tint(bool groupInteractable) const {
    // Disabled wins over pressed, so a button switched off while held shows disabledColor.
    if (!interactable || !groupInteractable) return disabledColor;
    return pressed() ? pressedColor : normalColor;
}

void Button::reflect(Reflection<Button>& r) {
    r.field("interactable", &Button::interactable)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor)
        .field("onClick", &Button::onClick);
}

} // namespace bl
