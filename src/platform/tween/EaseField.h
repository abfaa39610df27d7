#pragma once
// Easing curves as scene data: a curve's name ("InOutSine", any case) or its index
// in the declaration order of Ease. Anything else is a load error naming the field,
// so a misspelt curve never silently becomes another one.
#include <string>

#include "platform/reflect/FieldCodec.h"
#include "platform/tween/Ease.h"

namespace bl {

template <> struct FieldCodec<Ease> {
    static void read(const nlohmann::json& j, Ease& v, LoadContext&) {
        if (j.is_string()) {
            if (!parseEase(j.get<std::string>(), v)) detail::bad(j, "the name of an easing curve");
            return;
        }
        if (!j.is_number_integer()) detail::bad(j, "an easing curve name or index");
        const int64_t i = j.get<int64_t>();
        if (i < 0 || i >= int64_t(allEases().size())) detail::bad(j, "an easing curve index in range");
        v = Ease(i);
    }
};

} // namespace bl
