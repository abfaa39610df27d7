// The garage's figures are the buses' own: the scene is what tools/gen_menus.py
// makes from data/prefabs/Bus1..Bus10 now, its speeds are the buses' top speeds,
// and a faster bus never costs less.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/Process.h"

namespace {

// Compares the garage's figures with their sources as plain JSON, without starting a world. One
// test runs the generator script in its check mode; the other finds the garage component in the
// scene and sets each of its per-bus lists against the controller in the prefab of the same
// number. The component search returns pointers into the document it was given, so that document
// must outlive them.
nlohmann::json readJson(const std::string& rel) {
    std::ifstream in(std::string(BAYLINE_SOURCE_DATA_DIR) + "/" + rel);
    // With exceptions off, a missing or broken file gives a discarded value, which the callers'
    // asserts then catch.
    return nlohmann::json::parse(in, nullptr, false);
}

// Depth first, own components before children; null when the whole tree has none.
const nlohmann::json* findComponent(const nlohmann::json& obj, const std::string& type) {
    if (auto cs = obj.find("components"); cs != obj.end())
        for (auto& c : *cs)
            if (c.value("type", "") == type) return &c;
    if (auto ch = obj.find("children"); ch != obj.end())
        for (auto& child : *ch)
            if (auto* c = findComponent(child, type)) return c;
    return nullptr;
}

TEST(GarageData, MenuScenesMatchTheirGenerator) {
    auto r = bl::test::runProcess("/usr/bin/python3", {BAYLINE_SOURCE_DIR "/tools/gen_menus.py", "--check"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(GarageData, LineUpDescribesTheBusesTheLevelDrives) {
    nlohmann::json scene = readJson("scenes/Vehicle Selection.json");
    ASSERT_TRUE(scene.is_object());
    const nlohmann::json* garage = nullptr;
    for (auto& o : scene["objects"])
        if (o.value("name", "") == "Garage") garage = findComponent(o, "CarChange");
    ASSERT_NE(garage, nullptr) << "the garage lives under a root named Garage";
    const nlohmann::json& g = *garage;
    const size_t n = g["carList"].size();
    ASSERT_EQ(n, 10u);
    for (const char* list : {"vehiclesPrices", "spedFill", "accFill", "gripFill", "handlingFill", "suspensionFill",
                             "speedValue", "acceValue", "gripValue", "handlingValue", "suspensionValue"}) {
        ASSERT_EQ(g[list].size(), n) << list;
        // Only the Fill lists are shares of a bar, so only they must lie within 0 to 1.
        if (std::string(list).find("Fill") != std::string::npos)
            for (auto& f : g[list]) {
                EXPECT_GE(f.get<double>(), 0.0) << list;
                EXPECT_LE(f.get<double>(), 1.0) << list;
            }
    }
    EXPECT_EQ(g["vehiclesPrices"][0], 0) << "the first bus comes with the game";

    std::vector<double> top(n), grip(n), steer(n);
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE("bus " + std::to_string(i + 1));
        EXPECT_EQ(g["carList"][i], "Garage/Showroom/BusModel" + std::to_string(i + 1));
        nlohmann::json bus = readJson("prefabs/Bus" + std::to_string(i + 1) + ".json");
        const nlohmann::json* c = findComponent(bus, "BusController");
        ASSERT_NE(c, nullptr);
        top[i] = (*c)["topSpeed"].get<double>();
        grip[i] = (*c)["frictionSlip"].get<double>();
        steer[i] = (*c)["maxSteerAngle"].get<double>();
        // Half a hundredth allows for rounding to two decimals: 27.777 stored as 27.78 is off by
        // 0.003.
        EXPECT_NEAR(g["speedValue"][i].get<double>(), top[i], 0.005);
        EXPECT_NEAR(g["gripValue"][i].get<double>(), grip[i], 0.005);
        EXPECT_NEAR(g["handlingValue"][i].get<double>(), steer[i], 0.005);
        if (i > 0) {
            EXPECT_GT(g["vehiclesPrices"][i].get<int>(), 0);
        }
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            // Both orders of a pair come by, so skipping one loses nothing; buses of equal speed
            // are skipped both ways and may cost what they like.
            if (!(top[i] < top[j])) continue;
            EXPECT_LT(g["vehiclesPrices"][i].get<int>(), g["vehiclesPrices"][j].get<int>())
                << "bus " << i + 1 << " is slower than bus " << j + 1;
            EXPECT_LT(g["spedFill"][i].get<double>(), g["spedFill"][j].get<double>());
        }
}

} // namespace
