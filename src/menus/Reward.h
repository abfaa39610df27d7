#pragma once
// One day's prize of the daily calendar, scene data in day order:
//   { "unit": "CASH", "reward": 150, "sprite": "cash" }
// `reward` is the cash paid into the wallet; `unit` labels the prize and `sprite`
// names its picture. Unknown keys are an error; keys starting with "_" are comments.
#include <cstdint>
#include <string>

#include "platform/reflect/FieldCodec.h"

namespace bl {

struct Reward {
    std::string unit;
    int32_t reward = 0;
    std::string sprite;
};

template <> struct FieldCodec<Reward> {
    static void read(const nlohmann::json& j, Reward& v, LoadContext& ctx);
};

} // namespace bl
