/*
 * Turns JSON text, or a JSON tree already in memory, into a flat document, then reads it through
 * small nodes. Records, object members and characters sit in three lists that refer to each other
 * by index or offset, so they may move as they grow. Both ways of building finish children before
 * their container, lay an array's items or an object's members side by side, and keep members
 * sorted by unique key. The node accessors depend on that layout: an item is found by adding its
 * index, a key by binary search. A node points into its document, so it must not outlive it.
 */
#include "platform/scene/SceneNode.h"

#include <algorithm>
#include <utility>

namespace bl {

// Receives nlohmann's SAX events. The values of the open arrays and objects wait in
// one list; a closing array or object moves its own off the end into the document,
// so the items of each are side by side there.
class SceneDocBuilder {
public:
    using string_t = nlohmann::json::string_t;
    using Rec = SceneDoc::Rec;
    using Type = SceneDoc::Type;

    SceneDocBuilder(SceneDoc& doc, size_t maxDepth) : doc_(doc), maxDepth_(maxDepth) {}

    bool null() { return add(Rec{}); }
    bool boolean(bool v) {
        Rec r;
        r.type = Type::Bool;
        r.b = v;
        return add(r);
    }
    bool number_integer(nlohmann::json::number_integer_t v) {
        Rec r;
        r.type = Type::Int;
        r.i = v;
        return add(r);
    }
    // Unsigned values use the count field, which holds a length for strings, arrays and objects;
    // the type tells them apart. The parser sends 5 here and -5 to number_integer.
    bool number_unsigned(nlohmann::json::number_unsigned_t v) {
        Rec r;
        r.type = Type::Uint;
        r.count = v;
        return add(r);
    }
    bool number_float(nlohmann::json::number_float_t v, const string_t&) {
        Rec r;
        r.type = Type::Float;
        r.d = v;
        return add(r);
    }
    bool string(string_t& v) {
        // Checked before the append: add would drop the record, but the characters would already
        // have been kept.
        if (tooDeep_) return true;
        Rec r;
        r.type = Type::String;
        r.first = uint32_t(doc_.chars_.size());
        r.count = v.size();
        doc_.chars_ += v;
        return add(r);
    }
    bool binary(nlohmann::json::binary_t&) { return add(Rec{}); } // not in JSON text
    bool start_object(size_t) { return open(true); }
    bool key(string_t& k) {
        if (tooDeep_) return true;
        // The key waits on its open object until the value is complete. A nested object keeps its
        // keys in its own Open, so this one is still in place when the nested value is finished
        // and added.
        open_.back().key = uint32_t(doc_.chars_.size());
        open_.back().keySize = uint32_t(k.size());
        doc_.chars_ += k;
        return true;
    }
    bool end_object() {
        if (tooDeep_) return --depth_, true;
        // Popped before the add at the end, so that the finished object goes to its parent, or
        // becomes the root when nothing else is open.
        Open o = open_.back();
        open_.pop_back();
        --depth_;
        // Key order (stable, so of a key written twice the last comes last), then
        // the last of each key kept.
        auto keyOf = [&](const Waiting& w) { return doc_.text(w.key, w.keySize); };
        if (waiting_.size() - o.start > kInsertionSortMax) {
            // A large object (a file may hold any number of keys): n log n.
            std::stable_sort(waiting_.begin() + std::ptrdiff_t(o.start), waiting_.end(),
                             [&](const Waiting& a, const Waiting& b) { return keyOf(a) < keyOf(b); });
        } else {
            for (size_t i = o.start + 1; i < waiting_.size(); ++i) {
                Waiting w = waiting_[i];
                size_t j = i;
                // Strictly greater, so equal keys never pass each other and the sort is as stable
                // as the one above.
                for (; j > o.start && keyOf(waiting_[j - 1]) > keyOf(w); --j)
                    waiting_[j] = waiting_[j - 1];
                waiting_[j] = w;
            }
        }
        Rec r;
        r.type = Type::Object;
        r.first = uint32_t(doc_.members_.size());
        for (size_t i = o.start; i < waiting_.size(); ++i) {
            // Equal keys are now neighbours, and one followed by its equal is skipped.
            // {"a":1,"b":2,"a":3} sorts to a:1, a:3, b:2 and keeps a:3 and b:2, with a count of 2.
            if (i + 1 < waiting_.size() && keyOf(waiting_[i + 1]) == keyOf(waiting_[i])) continue;
            doc_.members_.push_back({waiting_[i].key, waiting_[i].keySize, uint32_t(doc_.recs_.size())});
            doc_.recs_.push_back(waiting_[i].rec);
        }
        r.count = doc_.members_.size() - r.first;
        // Drops only this object's values; those before o.start belong to containers still open.
        waiting_.resize(o.start);
        return add(r);
    }
    bool start_array(size_t) { return open(false); }
    bool end_array() {
        if (tooDeep_) return --depth_, true;
        Open o = open_.back();
        open_.pop_back();
        --depth_;
        Rec r;
        r.type = Type::Array;
        // The items' own children are already in the list, so the items go after them in one run.
        // For [1,[2,3]] the inner array stores 2, 3 at 0 and 1; the outer then stores 1 and the
        // inner array's record at 2 and 3, and its own record, the root, lands at 4.
        r.first = uint32_t(doc_.recs_.size());
        r.count = waiting_.size() - o.start;
        for (size_t i = o.start; i < waiting_.size(); ++i)
            doc_.recs_.push_back(waiting_[i].rec);
        waiting_.resize(o.start);
        return add(r);
    }
    // Returning false stops the parser and makes sax_parse return false; the message is kept for
    // parse to report.
    template <typename Exception> bool parse_error(size_t, const std::string&, const Exception& e) {
        error_ = e.what();
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    const std::string& error() const { return error_; }

private:
    // The game's objects hold a handful of keys, sorted fastest in place.
    static constexpr size_t kInsertionSortMax = 32;

    // An array or object whose end has not been read yet.
    struct Open {
        bool object = false;
        size_t start = 0; // its first value in waiting_
        uint32_t key = 0; // an object's key for the value to come
        uint32_t keySize = 0;
    };
    // A finished value whose container is still open; the key is used only inside an object.
    struct Waiting {
        Rec rec;
        uint32_t key = 0;
        uint32_t keySize = 0;
    };

    bool open(bool object) {
        // Past the limit the text is still read to its end (a syntax error further
        // on is the one reported, as when the whole text is parsed first), but
        // nothing more is kept.
        if (tooDeep_ || ++depth_ > maxDepth_) return tooDeep_ = true, true;
        // Values added from this point on, up to the matching end, belong to this container.
        open_.push_back({object, waiting_.size(), 0, 0});
        return true;
    }
    bool add(const Rec& r) {
        if (tooDeep_) return true;
        if (open_.empty()) { // the root
            doc_.recs_.push_back(r);
            return true;
        }
        const Open& o = open_.back();
        waiting_.push_back({r, o.object ? o.key : 0, o.object ? o.keySize : 0});
        return true;
    }

    SceneDoc& doc_;
    size_t maxDepth_;
    size_t depth_ = 0;
    bool tooDeep_ = false;
    std::vector<Open> open_;
    std::vector<Waiting> waiting_;
    std::string error_;
};

// Returns the document, or nullopt with the reason in error; error is left alone on success.
std::optional<SceneDoc> SceneDoc::parse(std::string_view text, size_t maxDepth, const std::string& file,
                                        std::string& error) {
    SceneDoc doc;
    // Roughly what the game's own files need, so that the lists rarely grow.
    doc.recs_.reserve(text.size() / 6);
    doc.members_.reserve(text.size() / 16);
    doc.chars_.reserve(text.size() / 2);
    SceneDocBuilder b(doc, maxDepth);
    if (!nlohmann::json::sax_parse(text, &b)) {
        // Syntax errors, and numbers no double can hold ("1e380"), which the parser
        // reports as out of range rather than as a parse error.
        error = file + ": not valid JSON: " + b.error();
        return std::nullopt;
    }
    // Asked only after the parse has succeeded, so a syntax error takes precedence over the depth
    // message.
    if (b.tooDeep()) {
        error = file + ": arrays and objects nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    return doc;
}

// Counts as the builder does: the root container is level 1 and plain values add none. With a
// limit of 2, [[1]] passes and [[[1]]] does not.
bool SceneDoc::nestedDeeperThan(const nlohmann::json& j, size_t limit) {
    // Its own stack, so no depth of input can run the program's stack out.
    std::vector<std::pair<const nlohmann::json*, size_t>> todo{{&j, 1}};
    while (!todo.empty()) {
        auto [v, depth] = todo.back();
        todo.pop_back();
        if (!v->is_structured()) continue;
        if (depth > limit) return true;
        for (const auto& child : *v)
            todo.emplace_back(&child, depth + 1);
    }
    return false;
}

std::optional<SceneDoc> SceneDoc::fromJson(const nlohmann::json& j, size_t maxDepth, const std::string& file,
                                           std::string& error) {
    // Must come before addJson, which calls itself once per level; the limit bounds that
    // recursion.
    if (nestedDeeperThan(j, maxDepth)) {
        error = file + ": arrays and objects nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    SceneDoc doc;
    doc.addJson(j); // the root's record comes last
    return doc;
}

// Appends the value, children first, and returns the index of its record.
uint32_t SceneDoc::addJson(const nlohmann::json& j) {
    Rec r;
    switch (j.type()) {
    case nlohmann::json::value_t::boolean:
        r.type = Type::Bool;
        r.b = j.get<bool>();
        break;
    case nlohmann::json::value_t::number_integer:
        r.type = Type::Int;
        r.i = j.get<int64_t>();
        break;
    case nlohmann::json::value_t::number_unsigned:
        r.type = Type::Uint;
        r.count = j.get<uint64_t>();
        break;
    case nlohmann::json::value_t::number_float:
        r.type = Type::Float;
        r.d = j.get<double>();
        break;
    case nlohmann::json::value_t::string: {
        const auto& s = j.get_ref<const std::string&>();
        r.type = Type::String;
        r.first = uint32_t(chars_.size());
        r.count = s.size();
        chars_ += s;
        break;
    }
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object: {
        // Each child's own record copied side by side (its children are already in).
        std::vector<Rec> items;
        // Each child leaves its record wherever its own subtree ended, so the records are gathered
        // here and appended again as one run. [7,8] gives 7, 8, 7, 8 and then the array, with
        // first 2 and count 2; the earlier pair is no longer referred to.
        for (const auto& x : j)
            items.push_back(recs_[addJson(x)]);
        r.type = j.is_array() ? Type::Array : Type::Object;
        r.count = items.size();
        if (j.is_array()) {
            r.first = uint32_t(recs_.size());
        } else {
            // Taken after the children are done, since nested objects add members of their own and
            // would otherwise break up this run.
            r.first = uint32_t(members_.size());
            size_t n = 0;
            // nlohmann's default object iterates in key order without duplicates, which is the
            // order find needs, so no sort is done here.
            for (auto it = j.begin(); it != j.end(); ++it, ++n) {
                // Points at where the insert below will put item n; nothing may be added to recs_
                // in between.
                members_.push_back(
                    {uint32_t(chars_.size()), uint32_t(it.key().size()), uint32_t(recs_.size() + n)});
                chars_ += it.key();
            }
        }
        recs_.insert(recs_.end(), items.begin(), items.end());
        break;
    }
    default: // null, and nothing else JSON holds
        break;
    }
    recs_.push_back(r);
    return uint32_t(recs_.size() - 1);
}

// ---------------------------------------------------------------- SceneNode

bool SceneNode::isObject() const {
    // A node without a document, such as find returns for a missing key, answers false to every
    // type question.
    return doc_ && doc_->recs_[rec_].type == SceneDoc::Type::Object;
}
bool SceneNode::isArray() const {
    return doc_ && doc_->recs_[rec_].type == SceneDoc::Type::Array;
}
bool SceneNode::isString() const {
    return doc_ && doc_->recs_[rec_].type == SceneDoc::Type::String;
}

// A view into the document's characters, not a copy. Empty both for "" and for a node that is not
// a string; isString tells them apart.
std::string_view SceneNode::string() const {
    if (!isString()) return {};
    const auto& r = doc_->recs_[rec_];
    return doc_->text(r.first, r.count);
}

bool SceneNode::isBool() const {
    return doc_ && doc_->recs_[rec_].type == SceneDoc::Type::Bool;
}
bool SceneNode::boolean() const {
    return isBool() && doc_->recs_[rec_].b;
}

bool SceneNode::isNumber() const {
    if (!doc_) return false;
    auto t = doc_->recs_[rec_].type;
    return t == SceneDoc::Type::Int || t == SceneDoc::Type::Uint || t == SceneDoc::Type::Float;
}

// Takes any of the three number types and gives 0 for anything else. Integers beyond 2^53 may be
// rounded.
double SceneNode::number() const {
    if (!doc_) return 0;
    const auto& r = doc_->recs_[rec_];
    switch (r.type) {
    case SceneDoc::Type::Int:
        return double(r.i);
    case SceneDoc::Type::Uint:
        return double(r.count);
    case SceneDoc::Type::Float:
        return r.d;
    default:
        return 0;
    }
}

bool SceneNode::isUnsigned() const {
    return doc_ && doc_->recs_[rec_].type == SceneDoc::Type::Uint;
}
uint64_t SceneNode::asUnsigned() const {
    return isUnsigned() ? doc_->recs_[rec_].count : 0;
}
// Tells how the number is stored, not whether it would fit: 5 read from text is Uint, so this is
// false and asSigned gives 0. The same 5 from a tree built in memory with an int is Int.
bool SceneNode::isSigned() const {
    return doc_ && doc_->recs_[rec_].type == SceneDoc::Type::Int;
}
int64_t SceneNode::asSigned() const {
    return isSigned() ? doc_->recs_[rec_].i : 0;
}

size_t SceneNode::size() const {
    return isObject() || isArray() ? doc_->recs_[rec_].count : 0;
}

// Unchecked, like member: the node must be an object and i less than size().
std::string_view SceneNode::key(size_t i) const {
    const auto& m = doc_->members_[doc_->recs_[rec_].first + i];
    return doc_->text(m.key, m.keySize);
}

SceneNode SceneNode::member(size_t i) const {
    return SceneNode(doc_, doc_->members_[doc_->recs_[rec_].first + i].rec);
}

// For arrays only, with i less than size(). An object's first is an index into members_, so it
// would lead to an unrelated record here.
SceneNode SceneNode::item(size_t i) const {
    return SceneNode(doc_, uint32_t(doc_->recs_[rec_].first + i));
}

SceneNode SceneNode::find(std::string_view k) const {
    if (!isObject()) return {};
    const auto& r = doc_->recs_[rec_];
    auto begin = doc_->members_.begin() + r.first, end = begin + std::ptrdiff_t(r.count);
    auto it = std::lower_bound(begin, end, k, [&](const SceneDoc::Member& m, std::string_view x) {
        return doc_->text(m.key, m.keySize) < x;
    });
    // lower_bound gives the first key not less than k, which may be a different key: looking for
    // "b" among "a" and "c" stops at "c".
    if (it == end || doc_->text(it->key, it->keySize) != k) return {};
    return SceneNode(doc_, it->rec);
}

// nullopt when the key is missing or its value is not a string; a present "" comes back as an
// empty view.
std::optional<std::string_view> SceneNode::findString(std::string_view k) const {
    SceneNode n = find(k);
    if (!n.isString()) return std::nullopt;
    return n.string();
}

// Rebuilds an independent tree by recursion, as deep as the document is nested. Int and Uint stay
// distinct, and a node without a document gives null.
nlohmann::json SceneNode::toJson() const {
    if (!doc_) return {};
    const auto& r = doc_->recs_[rec_];
    switch (r.type) {
    case SceneDoc::Type::Null:
        return nullptr;
    case SceneDoc::Type::Bool:
        return r.b;
    case SceneDoc::Type::Int:
        return r.i;
    case SceneDoc::Type::Uint:
        return r.count;
    case SceneDoc::Type::Float:
        return r.d;
    case SceneDoc::Type::String:
        return std::string(string());
    case SceneDoc::Type::Array: {
        nlohmann::json::array_t items;
        items.reserve(r.count);
        for (size_t i = 0; i < r.count; ++i)
            items.push_back(item(i).toJson());
        return nlohmann::json(std::move(items));
    }
    case SceneDoc::Type::Object: {
        nlohmann::json j = nlohmann::json::object();
        for (size_t i = 0; i < r.count; ++i)
            j.emplace(std::string(key(i)), member(i).toJson());
        return j;
    }
    }
    return {};
}

} // namespace bl
