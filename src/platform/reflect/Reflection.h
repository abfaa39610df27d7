/*
 * Turns pointers to a component type's members into closures kept in its TypeInfo, so that scene
 * data can fill fields and text can call methods without the caller knowing the type. Calls to
 * field, method and inherit append entries and return the builder, so they can be chained. A
 * closure with a numeric or bool parameter runs its text through parseArg first. The closures cast
 * Component& to T& without a check, so they must be handed an object that really is a T.
 */
#pragma once
// Registration of a component type's fields and methods:
//
//   void GameOver::reflect(Reflection<GameOver>& r) {
//       r.field("earningTxt", &GameOver::earningTxt);
//       r.method("Restart", &GameOver::Restart);
//   }
#include <charconv>
#include <string>
#include <string_view>

#include "platform/reflect/FieldCodec.h"
#include "platform/reflect/NodeCodec.h"
#include "platform/reflect/TypeInfo.h"

namespace bl {

namespace detail {
template <typename A> bool parseArg(std::string_view s, A& out);
template <> inline bool parseArg<int>(std::string_view s, int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be one int: "12" passes, while "12px", " 12", "+12", empty text and
    // values too large for an int fail.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
template <> inline bool parseArg<float>(std::string_view s, float& out) {
    // strtof needs a terminating null, which a string_view does not promise, hence the copy.
    std::string tmp(s);
    char* end = nullptr;
    out = std::strtof(tmp.c_str(), &end);
    // Empty text would pass the end test, as nothing is read and nothing is left, so it is ruled
    // out separately. The finite test turns away "inf", "nan" and overflow such as "1e99".
    return !tmp.empty() && end == tmp.c_str() + tmp.size() && std::isfinite(out);
}
template <> inline bool parseArg<bool>(std::string_view s, bool& out) {
    if (s == "true" || s == "1") out = true;
    else if (s == "false" || s == "0") out = false;
    else return false;
    return true;
}
} // namespace detail

template <typename T> class Reflection {
public:
    explicit Reflection(TypeInfo& info) : info_(info) {}

    template <typename V> Reflection& field(std::string name, V T::*member) {
        info_.fields.push_back({std::move(name), [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                                    FieldCodec<V>::read(j, static_cast<T&>(c).*member, ctx);
                                },
                                {}});
        if constexpr (NodeCodec<V>::available) {
            // back() is the entry pushed just above; for other field kinds loadPlain stays empty
            // and must be tested before a call.
            info_.fields.back().loadPlain = [member](Component& c, const SceneNode& n) {
                return NodeCodec<V>::read(n, static_cast<T&>(c).*member);
            };
        }
        return *this;
    }

    Reflection& method(std::string name, void (T::*fn)()) {
        info_.methods.push_back({std::move(name), ArgKind::None, [fn](Component& c, std::string_view) {
                                     (static_cast<T&>(c).*fn)();
                                     return true;
                                 }});
        return *this;
    }
    template <typename A>
    requires(std::is_same_v<A, int> || std::is_same_v<A, float> || std::is_same_v<A, bool>)
    Reflection& method(std::string name, void (T::*fn)(A)) {
        ArgKind k = std::is_same_v<A, int> ? ArgKind::Int : std::is_same_v<A, float> ? ArgKind::Float : ArgKind::Bool;
        info_.methods.push_back({std::move(name), k, [fn](Component& c, std::string_view s) {
                                     A a{};
                                     if (!detail::parseArg<A>(s, a)) return false;
                                     (static_cast<T&>(c).*fn)(a);
                                     return true;
                                 }});
        return *this;
    }
    Reflection& method(std::string name, void (T::*fn)(const std::string&)) {
        info_.methods.push_back({std::move(name), ArgKind::String, [fn](Component& c, std::string_view s) {
                                     (static_cast<T&>(c).*fn)(std::string(s));
                                     return true;
                                 }});
        return *this;
    }
    Reflection& method(std::string name, void (T::*fn)(std::string)) {
        info_.methods.push_back({std::move(name), ArgKind::String, [fn](Component& c, std::string_view s) {
                                     (static_cast<T&>(c).*fn)(std::string(s));
                                     return true;
                                 }});
        return *this;
    }

    // Takes over the fields and methods a base component type registered.
    template <typename B> Reflection& inherit() {
        static_assert(std::is_base_of_v<B, T>);
        // Copies what B holds now, so B must be reflected first. Lookups take the first match: a
        // name T registered before this call hides B's.
        TypeInfo& b = typeInfoFor<B>();
        for (auto& f : b.fields) info_.fields.push_back(f);
        for (auto& m : b.methods) info_.methods.push_back(m);
        return *this;
    }

private:
    TypeInfo& info_;
};

} // namespace bl
