// Scene text as the loader reads it: the flat document must hold exactly what
// nlohmann's own parse of the same text holds, objects' keys in the same order, and
// refuse the same texts with the same messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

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
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(BAYLINE_SOURCE_DATA_DIR) / sub)) {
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
    const std::string texts[] = {
        R"({"name": "B", "id": "x", "name": "A"})", // a key twice: the last one, in key order
        R"({"b": {"d": 1, "c": [2, {"f": 3, "e": 4}]}, "a": [[1, 2], [3]]})",
        R"({"": 1, "_comment": "x", "Z": 2, "a": 3, "\u00e9": 4})",
        R"([0, -1, 18446744073709551615, -9223372036854775808, 1.5, -0.0, 1e308, 5e-324, 2.50])",
        R"(["", "tab\tquote\"slash\\ nul\u0000 snow\u2603 pair\ud83d\ude8c"])",
        R"({"objects": [], "a": {}, "b": [{}], "c": [[]], "d": [null, true, false]})",
        "5",
        "\"only a string\"",
        "null",
        " \n\t{ } \n",
        nested(256, "1", ""),
        // Refused:
        "",
        "{",
        R"({"a": })",
        R"([1, 2,])",
        R"({"a": 1} x)",
        R"({"a": 1, })",
        R"({a: 1})",
        "[1e380]",
        "-1e999",
        "[\"\xff\"]",
        "[\"unterminated",
        "// no comments\n{}",
        nested(257, "1", ""),                                  // one level too deep
        nested(300, "1", " trailing"),                         // too deep, and then not JSON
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
    for (int i = 0; i < 300; ++i) deep = json::array({deep});
    std::string error;
    EXPECT_FALSE(SceneDoc::fromJson(deep, SceneManager::kMaxJsonDepth, "scene 'Deep'", error));
    EXPECT_EQ(error, "scene 'Deep': arrays and objects nested deeper than 256 levels");
    error.clear();
    ASSERT_TRUE(SceneDoc::fromJson(deep, 400, "scene 'Deep'", error)) << error;
}

} // namespace
} // namespace bl::testing
