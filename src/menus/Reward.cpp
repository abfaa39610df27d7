/*
 * Reads one prize from a JSON object, rejecting wrong shapes and misspelt keys at load time.
 */
#include "menus/Reward.h"

namespace bl {

void FieldCodec<Reward>::read(const nlohmann::json& j, Reward& v, LoadContext& ctx) {
    if (!j.is_object()) detail::bad(j, "a prize {\"unit\", \"reward\", \"sprite\"}");
    // Starts from defaults, so a key left out never keeps a value `v` held before.
    v = Reward{};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (!k.empty() && k[0] == '_') continue;
        if (k == "unit") FieldCodec<std::string>::read(*it, v.unit, ctx);
        else if (k == "reward") {
            FieldCodec<int32_t>::read(*it, v.reward, ctx);
            if (v.reward < 0) detail::bad(*it, "a cash amount of 0 or more");
        } else if (k == "sprite") FieldCodec<std::string>::read(*it, v.sprite, ctx);
        else throw LoadError("a prize has no field '" + k + "'");
    }
}

} // namespace bl
