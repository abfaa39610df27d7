// Scene text as the loader reads it: the flat document must hold exactly what
// nlohmann's own parse of the same text holds, objects' keys in the same order, and
// refuse the same texts with the same messages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/reflect/FieldCodec.h"
#include "platform/reflect/NodeCodec.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneNode.h"

namespace bl::testing {
namespace {

using nlohmann::json;

// The node holds what `j` holds, walking both side by side: kinds, values, every
// object's keys in increasing order, each found again by name.
void expectSame(SceneNode n, const json& j, const std::string& at) {
    SCOPED_TRACE(at);
    ASSERT_TRUE(n);
    EXPECT_EQ(n.isObject(), j.is_object());
    EXPECT_EQ(n.isArray(), j.is_array());
    EXPECT_EQ(n.isString(), j.is_string());
    if (j.is_object()) {
        ASSERT_EQ(n.size(), j.size());
        size_t i = 0;
        for (auto it = j.begin(); it != j.end(); ++it, ++i) {
            ASSERT_EQ(n.key(i), it.key());
            if (i > 0) {
                EXPECT_LT(n.key(i - 1), n.key(i));
            }
            SceneNode found = n.find(it.key());
            ASSERT_TRUE(found) << it.key();
            expectSame(found, it.value(), at + "/" + it.key());
            if (::testing::Test::HasFatalFailure()) return;
        }
        EXPECT_FALSE(n.find("\x01 no such key"));
    } else if (j.is_array()) {
        ASSERT_EQ(n.size(), j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            expectSame(n.item(i), j[i], at + "[" + std::to_string(i) + "]");
            if (::testing::Test::HasFatalFailure()) return;
        }
    } else {
        EXPECT_EQ(n.size(), 0u);
        if (j.is_string()) {
            EXPECT_EQ(n.string(), j.get<std::string>());
        }
        // Same type as well as value: 1, 1u and 1.0 compare equal as JSON.
        json back = n.toJson();
        EXPECT_EQ(back.type(), j.type());
        EXPECT_EQ(back.dump(), j.dump());
    }
    if (at.find_first_of("/[") == std::string::npos) { // the whole, once
        EXPECT_EQ(n.toJson(), j);
    }
}

std::string readAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(SceneDocTest, EveryShippedSceneAndTemplateReadsAsItsJson) {
    int files = 0;
    for (const char* sub : {"scenes", "prefabs", "config"}) {
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::path(BAYLINE_SOURCE_DATA_DIR) / sub)) {
            if (e.path().extension() != ".json") continue;
            SCOPED_TRACE(e.path().string());
            std::string text = readAll(e.path());
            std::string error;
            auto doc = SceneManager::parseSceneText(text, e.path().string(), error);
            ASSERT_TRUE(doc) << error;
            expectSame(doc->root(), json::parse(text), e.path().filename().string());
            ++files;
        }
    }
    EXPECT_GT(files, 20) << "the game's data was not found";
}

// Each text read both ways: refused by both with the very same message, or read by
// both to the same values.
TEST(SceneDocTest, TextReadsAsNlohmannReadsItAndFailsWithItsMessages) {
    auto nested = [](int depth, const std::string& inner, const std::string& tail) {
        return std::string(size_t(depth), '[') + inner + std::string(size_t(depth), ']') + tail;
    };
    // An object of many keys, written in falling order, some of them twice.
    auto manyKeys = [] {
        std::string t = "{";
        for (int i = 2000; i > 0; --i)
            t += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
        for (int i = 10; i <= 2000; i += 10)
            t += "\"k" + std::to_string(i) + "\": \"again\", ";
        return t + "\"last\": [1]}";
    };
    const std::string texts[] = {
        R"({"name": "B", "id": "x", "name": "A"})", // a key twice: the last one, in key order
        R"({"b": {"d": 1, "c": [2, {"f": 3, "e": 4}]}, "a": [[1, 2], [3]]})",
        R"({"": 1, "_comment": "x", "Z": 2, "a": 3, "\u00e9": 4})",
        R"([0, -1, 18446744073709551615, -9223372036854775808, 1.5, -0.0, 1e308, 5e-324, 2.50])",
        R"(["", "tab\tquote\"slash\\ nul\u0000 snow\u2603 pair\ud83d\ude8c"])",
        R"({"objects": [], "a": {}, "b": [{}], "c": [[]], "d": [null, true, false]})", "5",
        "\"only a string\"", "null", " \n\t{ } \n", nested(256, "1", ""), manyKeys(),
        // Refused:
        "", "{", R"({"a": })", R"([1, 2,])", R"({"a": 1} x)", R"({"a": 1, })", R"({a: 1})", "[1e380]",
        "-1e999", "[\"\xff\"]", "[\"unterminated", "// no comments\n{}",
        nested(257, "1", ""),                                        // one level too deep
        nested(300, "1", " trailing"),                               // too deep, and then not JSON
        std::string(100000, '[') + "{\"a\":" + std::string(10, ']'), // too deep and cut short
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size() > 80 ? text.substr(0, 40) + "..." : text);
        std::string domError, docError;
        auto j = SceneManager::parseJsonText(text, "scenes/T.json", domError);
        auto doc = SceneManager::parseSceneText(text, "scenes/T.json", docError);
        ASSERT_EQ(bool(doc), bool(j)) << domError << docError;
        if (!j) {
            EXPECT_EQ(docError, domError);
            EXPECT_EQ(docError.rfind("scenes/T.json: ", 0), 0u) << docError;
            continue;
        }
        expectSame(doc->root(), *j, "text");
        // JSON held in memory (the scenes tests and tools make) gives the same.
        std::string memError;
        auto fromMemory = SceneDoc::fromJson(*j, SceneManager::kMaxJsonDepth, "scene 'T'", memError);
        ASSERT_TRUE(fromMemory) << memError;
        expectSame(fromMemory->root(), *j, "memory");
    }
}

TEST(SceneDocTest, JsonInMemoryNestedTooDeepIsRefusedLikeAFile) {
    json deep = 1;
    for (int i = 0; i < 300; ++i)
        deep = json::array({deep});
    std::string error;
    EXPECT_FALSE(SceneDoc::fromJson(deep, SceneManager::kMaxJsonDepth, "scene 'Deep'", error));
    EXPECT_EQ(error, "scene 'Deep': arrays and objects nested deeper than 256 levels");
    error.clear();
    ASSERT_TRUE(SceneDoc::fromJson(deep, 400, "scene 'Deep'", error)) << error;
}

// A plain read of a value takes it only when the field's codec takes it, and then
// gives the same bits; the codec reads (and reports) everything else.
// Whether the plain read took the value.
template <typename V> bool expectPlainAgrees(SceneNode n, const char* type) {
    SCOPED_TRACE(std::string(type) + " from " + n.toJson().dump());
    V viaCodec{}, viaNode{};
    LoadContext ctx;
    bool codecTakes = true;
    try {
        FieldCodec<V>::read(n.toJson(), viaCodec, ctx);
    } catch (const LoadError&) {
        codecTakes = false;
    }
    if (!NodeCodec<V>::read(n, viaNode)) return false;
    EXPECT_TRUE(codecTakes) << "read plainly a value the codec refuses";
    if constexpr (std::is_same_v<V, std::string>) {
        EXPECT_EQ(viaNode, viaCodec);
    } else {
        EXPECT_EQ(std::memcmp(&viaNode, &viaCodec, sizeof(V)), 0);
    }
    return true;
}

TEST(SceneDocTest, PlainFieldReadsAgreeWithTheFieldCodecs) {
    const char* text = R"([0, 1, -1, 2, 1.5, -0.0, 0.0, 255, 256, -129, 65536, 2147483648, -2147483649,
        4294967296, 18446744073709551615, -9223372036854775808, 1e39, -1e39, 3.4028235e38, 1e308,
        true, false, "x", "", "#ff000080", null, {}, {"a": 1}, [],
        [1, 2], [0.5, -3], [1e39, 1], [1, 2, 3], [0.25, -0.0, 1e-3], [90, 0, 0],
        [1, 2, 3, 4], [0, 0, 0, 0], [0, 0, 0, 1e-7],
        [1, "a", 3], [1e39, 0, 0], [0.5, 0.5, 0.5], [0.5, 0.5, 0.5, 0.5], [2, 0, 0], [-0.5, 0, 0, 1],
        [[1, 2, 3]], [true, false, true], [1, 2, 3, 4, 5]])";
    std::string error;
    auto fromText = SceneManager::parseSceneText(text, "t", error);
    ASSERT_TRUE(fromText) << error;
    // Held in memory, whole numbers are signed however large; text reads them unsigned.
    json signedOnes = json::array({json(int64_t(0)), json(int64_t(1)), json(int64_t(300)), json(int64_t(-7)),
                                   json::array({int64_t(1), int64_t(2), int64_t(3)})});
    auto fromMemory = SceneDoc::fromJson(signedOnes, 256, "m", error);
    ASSERT_TRUE(fromMemory) << error;
    std::map<std::string, int> taken;
    auto check = [&](SceneNode n) {
        taken["bool"] += expectPlainAgrees<bool>(n, "bool");
        taken["int"] += expectPlainAgrees<int>(n, "int");
        taken["uint8_t"] += expectPlainAgrees<uint8_t>(n, "uint8_t");
        taken["int8_t"] += expectPlainAgrees<int8_t>(n, "int8_t");
        taken["uint32_t"] += expectPlainAgrees<uint32_t>(n, "uint32_t");
        taken["int64_t"] += expectPlainAgrees<int64_t>(n, "int64_t");
        taken["uint64_t"] += expectPlainAgrees<uint64_t>(n, "uint64_t");
        taken["float"] += expectPlainAgrees<float>(n, "float");
        taken["double"] += expectPlainAgrees<double>(n, "double");
        taken["string"] += expectPlainAgrees<std::string>(n, "string");
        taken["Vec2"] += expectPlainAgrees<Vec2>(n, "Vec2");
        taken["Vec3"] += expectPlainAgrees<Vec3>(n, "Vec3");
        taken["Quat"] += expectPlainAgrees<Quat>(n, "Quat");
        taken["Color"] += expectPlainAgrees<Color>(n, "Color");
    };
    for (const SceneDoc* doc : {&*fromText, &*fromMemory}) {
        SceneNode all = doc->root();
        for (size_t i = 0; i < all.size(); ++i)
            check(all.item(i));
    }
    // Every kind takes the plain values it is meant for (else this shows nothing).
    for (const auto& [type, n] : taken)
        EXPECT_GE(n, 2) << type;
}

} // namespace
} // namespace bl::testing
