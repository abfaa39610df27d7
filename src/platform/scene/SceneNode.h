#pragma once
// A scene or template file as the loader reads it, read straight from the text by
// nlohmann's SAX parser into a few flat arrays (no JSON object per value, which is
// what made reading a big scene slow and its parsed form four times the text).
//
// Objects list their members in key order, a key written twice keeping its last
// value, just as in a parsed nlohmann::json: the loader meets the keys, and reports
// the first fault, in the same order as it would there. A value is made into a
// nlohmann::json (the form the field readers take) only when it is read.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

class SceneDoc;

// A value inside a SceneDoc (which must outlive it); a default one is "nothing".
class SceneNode {
public:
    SceneNode() = default;
    explicit operator bool() const { return doc_ != nullptr; }

    bool isObject() const;
    bool isArray() const;
    bool isString() const;
    // A string value's text (empty for anything else).
    std::string_view string() const;
    bool isBool() const;
    bool boolean() const; // false for anything but true
    bool isNumber() const;
    // A number as a double (as nlohmann's get<double>() gives it); 0 for anything else.
    double number() const;
    // Whole numbers, held as nlohmann holds them: unsigned (a non-negative one read
    // from text) or signed.
    bool isUnsigned() const;
    uint64_t asUnsigned() const;
    bool isSigned() const;
    int64_t asSigned() const;

    // Members of an object, items of an array; 0 for anything else.
    size_t size() const;
    bool empty() const { return size() == 0; }
    // An object's member i (in key order): its key and value.
    std::string_view key(size_t i) const;
    SceneNode member(size_t i) const;
    // An array's item i.
    SceneNode item(size_t i) const;
    // An object's member called `key`, or nothing.
    SceneNode find(std::string_view key) const;
    // An object's member called `key` if it holds a string, or nullopt.
    std::optional<std::string_view> findString(std::string_view key) const;

    nlohmann::json toJson() const;

private:
    friend class SceneDoc;
    SceneNode(const SceneDoc* doc, uint32_t rec) : doc_(doc), rec_(rec) {}
    const SceneDoc* doc_ = nullptr;
    uint32_t rec_ = 0;
};

class SceneDoc {
public:
    SceneNode root() const { return recs_.empty() ? SceneNode() : SceneNode(this, uint32_t(recs_.size() - 1)); }

    // JSON text, at most `maxDepth` arrays and objects deep: nullopt with
    // "FILE: why" (the messages of SceneManager::parseJsonText).
    static std::optional<SceneDoc> parse(std::string_view text, size_t maxDepth, const std::string& file,
                                         std::string& error);
    // The same from JSON held in memory (same depth check and message).
    static std::optional<SceneDoc> fromJson(const nlohmann::json& j, size_t maxDepth, const std::string& file,
                                            std::string& error);
    // Whether arrays and objects nest deeper than `limit` levels (no recursion).
    static bool nestedDeeperThan(const nlohmann::json& j, size_t limit);

private:
    friend class SceneNode;
    friend class SceneDocBuilder;
    enum class Type : uint8_t { Null, Bool, Int, Uint, Float, String, Array, Object };
    struct Rec {
        Type type = Type::Null;
        uint32_t first = 0; // String: offset in chars_; Array: first item in recs_; Object: first in members_
        union {
            uint64_t count = 0; // String: length; Array, Object: how many
            int64_t i;
            double d;
            bool b;
        };
    };
    struct Member {
        uint32_t key = 0; // offset in chars_
        uint32_t keySize = 0;
        uint32_t rec = 0;
    };
    std::string_view text(uint32_t at, size_t n) const { return std::string_view(chars_).substr(at, n); }
    uint32_t addJson(const nlohmann::json& j);

    std::vector<Rec> recs_; // children before their container; the root last
    std::vector<Member> members_;
    std::string chars_; // keys and strings
};

} // namespace bl
