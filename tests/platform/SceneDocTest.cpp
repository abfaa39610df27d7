// Scene text as the loader reads it: the flat document must hold exactly what
// nlohmann's own parse of the same text holds, objects' keys in the same order, and
// refuse the same texts with the same messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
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

// The game's own reader takes plain JSON and leaves the rest to nlohmann's parser;
// what it takes, it reads to the very document nlohmann's SAX parse makes.
void expectPlainAsNlohmann(const std::string& text, bool plainTakes) {
    SCOPED_TRACE(text.size() > 80 ? text.substr(0, 40) + "..." : text);
    std::string error;
    auto plain = SceneDoc::parsePlain(text, SceneManager::kMaxJsonDepth);
    auto sax = SceneDoc::parseByNlohmann(text, SceneManager::kMaxJsonDepth, "T", error);
    EXPECT_EQ(bool(plain), plainTakes);
    if (!plain) return;
    ASSERT_TRUE(sax) << "read plainly a text nlohmann refuses: " << error;
    EXPECT_TRUE(*plain == *sax);
    expectSame(plain->root(), json::parse(text), "text");
}

TEST(SceneDocTest, ThePlainReaderReadsWhatNlohmannReadsAndLeavesItTheRest) {
    for (const char* sub : {"scenes", "prefabs", "config"})
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::path(BAYLINE_SOURCE_DATA_DIR) / sub))
            if (e.path().extension() == ".json") expectPlainAsNlohmann(readAll(e.path()), true);

    auto nested = [](int depth) {
        return std::string(size_t(depth), '[') + "1" + std::string(size_t(depth), ']');
    };
    const std::string readPlainly[] = {
        R"({"name": "B", "id": "x", "name": "A"})",
        R"({"b": {"d": 1, "c": [2, {"f": 3, "e": 4}]}, "a": [[1, 2], [3]], "": {}})",
        R"([0, -0, 1, -1, 999999999999999999, -999999999999999999, 0.0, -0.0, 1.5, 2.50, 1e308, -1E+2, 5e-324,
            2.2250738585072011e-308, 4.9406564584124654e-324, 1.7976931348623157e308, 0.1, 3.14159265358979e-7,
            123456789012345678901234567890.5, 1e-5, 1E5, 12e-0])",
        "[\"esc \\\" \\\\ \\/ \\b \\f \\n \\r \\t end\", \"\\\\\"]",
        "[\"\xc2\x80 \xdf\xbf \xe0\xa0\x80 \xed\x9f\xbf \xee\x80\x80 \xef\xbf\xbf \xf0\x90\x80\x80 "
        "\xf3\xbf\xbf\xbf "
        "\xf4\x8f\xbf\xbf \x7f\", {\"\xc3\xa9\": 1}]",
        R"({"objects": [], "a": {}, "b": [{}], "c": [[]], "d": [null, true, false]})",
        "5",
        "-7",
        "1.25",
        "\"s\"",
        "true",
        "null",
        " \n\t{ } \n\r",
        nested(256),
    };
    for (const std::string& t : readPlainly)
        expectPlainAsNlohmann(t, true);

    // Left to nlohmann: every fault, and what the reader does not read itself.
    const std::string left[] = {
        "",
        " ",
        "{",
        "[",
        R"({"a": })",
        R"([1, 2,])",
        R"({"a": 1} x)",
        R"({"a": 1, })",
        R"({a: 1})",
        "[1e380]",
        "-1e999",
        "[01]",
        "[1.]",
        "[.5]",
        "[-]",
        "[1e]",
        "[1e+]",
        "[+1]",
        "[-01]",
        "[1 2]",
        "{\"a\" 1}",
        "{\"a\": 1 \"b\": 2}",
        "[tru]",
        "[nul]",
        "[True]",
        "[NaN]",
        "[Infinity]",
        "1000000000000000000",
        "-1000000000000000000",
        "18446744073709551615",
        "-9223372036854775808",
        "[\"\\u00e9\"]",
        "[\"\\x\"]",
        "[\"a\x01\"]",
        "[\"tab\tin\"]",
        "[\"a\nb\"]",
        "[\"\\",
        "[\"\xff\"]",
        "[\"\x80\"]",
        "[\"\xc1\xbf\"]",
        "[\"\xc2\"]",
        "[\"\xc2\x7f\"]",
        "[\"\xe0\x9f\xbf\"]",
        "[\"\xed\xa0\x80\"]",
        "[\"\xf0\x8f\xbf\xbf\"]",
        "[\"\xf4\x90\x80\x80\"]",
        "[\"\xf5\x80\x80\x80\"]",
        "[\"\xe1\x80\"]",
        "[\"unterminated",
        "// c\n{}",
        "\xef\xbb\xbf{}",
        std::string("[1,\0 2]", 7),
        nested(257),
        "[1] [2]",
    };
    for (const std::string& t : left)
        expectPlainAsNlohmann(t, false);

    // Numbers of every shape and size, each alone in an array: the same doubles as
    // strtod's (which nlohmann's parser reads them with).
    std::mt19937 rng(7);
    int taken = 0, tried = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string n = rng() % 2 ? "-" : "";
        n += std::to_string(rng() % 9 + 1);
        for (int k = 0, whole = int(rng() % 20); k < whole; ++k)
            n += char('0' + rng() % 10);
        if (rng() % 4) {
            n += '.';
            for (int k = 0, f = int(rng() % 25) + 1; k < f; ++k)
                n += char('0' + rng() % 10);
        }
        if (rng() % 2) n += (rng() % 2 ? "e" : "E") + std::to_string(int(rng() % 660) - 330);
        std::string text = "[" + n + "]";
        SCOPED_TRACE(text);
        std::string error;
        auto plain = SceneDoc::parsePlain(text, SceneManager::kMaxJsonDepth);
        auto sax = SceneDoc::parseByNlohmann(text, SceneManager::kMaxJsonDepth, "T", error);
        ++tried;
        if (!plain) continue;
        ++taken;
        ASSERT_TRUE(sax) << error;
        ASSERT_TRUE(*plain == *sax);
    }
    EXPECT_GT(taken, tried * 9 / 10);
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
