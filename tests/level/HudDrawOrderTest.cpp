// The HUD draws its children in order: whatever the player must be able to press
// while a cut-scene's fade covers the screen has to come after the fades.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

const json* findNamed(const json& objects, const std::string& name) {
    for (const json& o : objects) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (const json* f = findNamed(o["children"], name)) return f;
    }
    return nullptr;
}

TEST(HudDrawOrder, PauseMenuAndExitDialogAreDrawnOverTheCutSceneFades) {
    std::ifstream in(std::string(BAYLINE_SOURCE_DIR) + "/data/scenes/Game Play.json");
    json scene = json::parse(in, nullptr, false);
    ASSERT_FALSE(scene.is_discarded());
    const json* hud = findNamed(scene["objects"], "HUD");
    ASSERT_NE(hud, nullptr);
    std::vector<std::string> order;
    for (const json& c : (*hud)["children"]) order.push_back(c.value("name", ""));
    auto at = [&](const std::string& name) {
        auto it = std::find(order.begin(), order.end(), name);
        EXPECT_NE(it, order.end()) << name << " is not on the HUD";
        return it - order.begin();
    };
    for (const char* fade : {"Pick-up Fade 1", "Pick-up Fade 2", "Drop-off Fade 1", "Drop-off Fade 2"})
        for (const char* over : {"Pause Menu", "Exit Dialog"}) EXPECT_GT(at(over), at(fade)) << over << " under " << fade;
}

} // namespace
