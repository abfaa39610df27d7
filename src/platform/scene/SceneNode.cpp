#include "platform/scene/SceneNode.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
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
    bool string(string_t& v) { return text(v); }
    bool text(std::string_view v) {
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
    bool key(string_t& k) { return keyText(k); }
    bool keyText(std::string_view k) {
        if (tooDeep_) return true;
        open_.back().key = uint32_t(doc_.chars_.size());
        open_.back().keySize = uint32_t(k.size());
        doc_.chars_ += k;
        return true;
    }
    bool end_object() {
        if (tooDeep_) return --depth_, true;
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
                for (; j > o.start && keyOf(waiting_[j - 1]) > keyOf(w); --j)
                    waiting_[j] = waiting_[j - 1];
                waiting_[j] = w;
            }
        }
        Rec r;
        r.type = Type::Object;
        r.first = uint32_t(doc_.members_.size());
        for (size_t i = o.start; i < waiting_.size(); ++i) {
            if (i + 1 < waiting_.size() && keyOf(waiting_[i + 1]) == keyOf(waiting_[i])) continue;
            doc_.members_.push_back({waiting_[i].key, waiting_[i].keySize, uint32_t(doc_.recs_.size())});
            doc_.recs_.push_back(waiting_[i].rec);
        }
        r.count = doc_.members_.size() - r.first;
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
        r.first = uint32_t(doc_.recs_.size());
        r.count = waiting_.size() - o.start;
        for (size_t i = o.start; i < waiting_.size(); ++i)
            doc_.recs_.push_back(waiting_[i].rec);
        waiting_.resize(o.start);
        return add(r);
    }
    template <typename Exception> bool parse_error(size_t, const std::string&, const Exception& e) {
        error_ = e.what();
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    const std::string& error() const { return error_; }

private:
    // The game's objects hold a handful of keys, sorted fastest in place.
    static constexpr size_t kInsertionSortMax = 32;

    struct Open {
        bool object = false;
        size_t start = 0; // its first value in waiting_
        uint32_t key = 0; // an object's key for the value to come
        uint32_t keySize = 0;
    };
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

namespace {

// Reads the plain JSON the game's files hold, straight into the builder, in the
// order nlohmann's SAX parser gives the same values. It takes only what it is sure
// of: the JSON grammar, whole numbers of up to 18 digits, numbers with a fraction
// or exponent that a double holds (read by std::from_chars, correctly rounded as
// strtod is), strings of well-formed UTF-8 with the two-character escapes, nesting
// within the limit. Anything else (every error included) it leaves to nlohmann:
// run() says false and the caller reads the whole text again that way.
class PlainJson {
public:
    PlainJson(std::string_view text, SceneDocBuilder& b, size_t maxDepth)
        : p_(text.data()), end_(text.data() + text.size()), b_(b), maxDepth_(maxDepth) {}

    bool run() {
        skipBlanks();
        if (!value(0)) return false;
        skipBlanks();
        return p_ == end_;
    }

private:
    void skipBlanks() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }
    bool literal(const char* word, size_t n) {
        if (size_t(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    bool value(size_t depth) {
        if (p_ == end_) return false;
        switch (*p_) {
        case '{':
            return object(depth + 1);
        case '[':
            return array(depth + 1);
        case '"': {
            std::string_view s;
            return string(s) && b_.text(s);
        }
        case 't':
            return literal("true", 4) && b_.boolean(true);
        case 'f':
            return literal("false", 5) && b_.boolean(false);
        case 'n':
            return literal("null", 4) && b_.null();
        default:
            return number();
        }
    }

    bool object(size_t depth) {
        if (depth > maxDepth_) return false;
        ++p_;
        b_.start_object(size_t(-1));
        skipBlanks();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return b_.end_object();
        }
        for (;;) {
            if (p_ == end_ || *p_ != '"') return false;
            std::string_view k;
            if (!string(k)) return false;
            b_.keyText(k);
            skipBlanks();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            skipBlanks();
            if (!value(depth)) return false;
            skipBlanks();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return b_.end_object();
            }
            if (*p_ != ',') return false;
            ++p_;
            skipBlanks();
        }
    }

    bool array(size_t depth) {
        if (depth > maxDepth_) return false;
        ++p_;
        b_.start_array(size_t(-1));
        skipBlanks();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return b_.end_array();
        }
        for (;;) {
            if (!value(depth)) return false;
            skipBlanks();
            if (p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                return b_.end_array();
            }
            if (*p_ != ',') return false;
            ++p_;
            skipBlanks();
        }
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    bool number() {
        const char* start = p_;
        bool negative = p_ != end_ && *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !digit(*p_)) return false;
        const char* digits = p_;
        if (*p_ == '0')
            ++p_;
        else
            while (p_ != end_ && digit(*p_))
                ++p_;
        const char* digitsEnd = p_;
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            whole = false;
            ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_))
                ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_))
                ++p_;
        }
        if (whole) {
            if (digitsEnd - digits > 18) return false; // nlohmann's range checks, not ours
            uint64_t v = 0;
            for (const char* d = digits; d != digitsEnd; ++d)
                v = v * 10 + uint64_t(*d - '0');
            return negative ? b_.number_integer(-int64_t(v)) : b_.number_unsigned(v);
        }
        double d = 0;
#ifdef __EMSCRIPTEN__
        // The browser's library reads no floating-point numbers with from_chars.
        char buf[64];
        size_t n = size_t(p_ - start);
        if (n >= sizeof buf) return false;
        std::memcpy(buf, start, n);
        buf[n] = 0;
        char* stop = nullptr;
        errno = 0;
        d = std::strtod(buf, &stop);
        if (stop != buf + n || errno != 0) return false;
#else
        auto [stop, ec] = std::from_chars(start, p_, d);
        if (ec != std::errc() || stop != p_) return false;
#endif
        if (!std::isfinite(d)) return false;
        return b_.number_float(d, {});
    }

    // A string's text, at the opening quote; escapes are written out in scratch_.
    bool string(std::string_view& out) {
        ++p_;
        const char* start = p_;
        bool escaped = false;
        for (;;) {
            if (p_ == end_) return false;
            auto c = static_cast<unsigned char>(*p_);
            if (c == '"') break;
            if (c < 0x20) return false;
            if (c == '\\') {
                if (!escaped) scratch_.assign(start, p_);
                escaped = true;
                if (++p_ == end_) return false;
                switch (*p_) {
                case '"':
                    scratch_ += '"';
                    break;
                case '\\':
                    scratch_ += '\\';
                    break;
                case '/':
                    scratch_ += '/';
                    break;
                case 'b':
                    scratch_ += '\b';
                    break;
                case 'f':
                    scratch_ += '\f';
                    break;
                case 'n':
                    scratch_ += '\n';
                    break;
                case 'r':
                    scratch_ += '\r';
                    break;
                case 't':
                    scratch_ += '\t';
                    break;
                default:
                    return false; // \u and the faults
                }
                ++p_;
                continue;
            }
            const char* from = p_;
            if (c >= 0x80 && !utf8()) return false;
            if (c < 0x80) ++p_;
            if (escaped) scratch_.append(from, p_);
        }
        out = escaped ? std::string_view(scratch_) : std::string_view(start, size_t(p_ - start));
        ++p_;
        return true;
    }

    // One well-formed UTF-8 sequence of two to four bytes (the ranges nlohmann's
    // lexer takes), at its first byte.
    bool utf8() {
        auto at = [&](ptrdiff_t i) { return p_ + i < end_ ? static_cast<unsigned char>(p_[i]) : 0u; };
        auto in = [](unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; };
        unsigned c = at(0);
        size_t n = 0;
        if (in(c, 0xC2, 0xDF))
            n = in(at(1), 0x80, 0xBF) ? 2 : 0;
        else if (c == 0xE0)
            n = in(at(1), 0xA0, 0xBF) && in(at(2), 0x80, 0xBF) ? 3 : 0;
        else if (in(c, 0xE1, 0xEC) || in(c, 0xEE, 0xEF))
            n = in(at(1), 0x80, 0xBF) && in(at(2), 0x80, 0xBF) ? 3 : 0;
        else if (c == 0xED)
            n = in(at(1), 0x80, 0x9F) && in(at(2), 0x80, 0xBF) ? 3 : 0;
        else if (c == 0xF0)
            n = in(at(1), 0x90, 0xBF) && in(at(2), 0x80, 0xBF) && in(at(3), 0x80, 0xBF) ? 4 : 0;
        else if (in(c, 0xF1, 0xF3))
            n = in(at(1), 0x80, 0xBF) && in(at(2), 0x80, 0xBF) && in(at(3), 0x80, 0xBF) ? 4 : 0;
        else if (c == 0xF4)
            n = in(at(1), 0x80, 0x8F) && in(at(2), 0x80, 0xBF) && in(at(3), 0x80, 0xBF) ? 4 : 0;
        p_ += n;
        return n != 0;
    }

    const char* p_;
    const char* end_;
    SceneDocBuilder& b_;
    size_t maxDepth_;
    std::string scratch_;
};

} // namespace

std::optional<SceneDoc> SceneDoc::parsePlain(std::string_view text, size_t maxDepth) {
    SceneDoc doc;
    doc.recs_.reserve(text.size() / 6);
    doc.members_.reserve(text.size() / 16);
    doc.chars_.reserve(text.size() / 2);
    SceneDocBuilder b(doc, maxDepth);
    if (!PlainJson(text, b, maxDepth).run()) return std::nullopt;
    return doc;
}

std::optional<SceneDoc> SceneDoc::parseByNlohmann(std::string_view text, size_t maxDepth,
                                                  const std::string& file, std::string& error) {
    SceneDoc doc;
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
    if (b.tooDeep()) {
        error = file + ": arrays and objects nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    return doc;
}

std::optional<SceneDoc> SceneDoc::parse(std::string_view text, size_t maxDepth, const std::string& file,
                                        std::string& error) {
    if (auto doc = parsePlain(text, maxDepth)) return doc;
    return parseByNlohmann(text, maxDepth, file, error);
}

bool SceneDoc::operator==(const SceneDoc& o) const {
    auto sameRec = [](const Rec& a, const Rec& b) {
        return a.type == b.type && a.first == b.first && a.count == b.count;
    };
    auto sameMember = [](const Member& a, const Member& b) {
        return a.key == b.key && a.keySize == b.keySize && a.rec == b.rec;
    };
    return chars_ == o.chars_ &&
           std::equal(recs_.begin(), recs_.end(), o.recs_.begin(), o.recs_.end(), sameRec) &&
           std::equal(members_.begin(), members_.end(), o.members_.begin(), o.members_.end(), sameMember);
}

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
    if (nestedDeeperThan(j, maxDepth)) {
        error = file + ": arrays and objects nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    SceneDoc doc;
    doc.addJson(j); // the root's record comes last
    return doc;
}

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
        for (const auto& x : j)
            items.push_back(recs_[addJson(x)]);
        r.type = j.is_array() ? Type::Array : Type::Object;
        r.count = items.size();
        if (j.is_array()) {
            r.first = uint32_t(recs_.size());
        } else {
            r.first = uint32_t(members_.size());
            size_t n = 0;
            for (auto it = j.begin(); it != j.end(); ++it, ++n) {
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
    return doc_ && doc_->recs_[rec_].type == SceneDoc::Type::Object;
}
bool SceneNode::isArray() const {
    return doc_ && doc_->recs_[rec_].type == SceneDoc::Type::Array;
}
bool SceneNode::isString() const {
    return doc_ && doc_->recs_[rec_].type == SceneDoc::Type::String;
}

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
bool SceneNode::isSigned() const {
    return doc_ && doc_->recs_[rec_].type == SceneDoc::Type::Int;
}
int64_t SceneNode::asSigned() const {
    return isSigned() ? doc_->recs_[rec_].i : 0;
}

size_t SceneNode::size() const {
    return isObject() || isArray() ? doc_->recs_[rec_].count : 0;
}

std::string_view SceneNode::key(size_t i) const {
    const auto& m = doc_->members_[doc_->recs_[rec_].first + i];
    return doc_->text(m.key, m.keySize);
}

SceneNode SceneNode::member(size_t i) const {
    return SceneNode(doc_, doc_->members_[doc_->recs_[rec_].first + i].rec);
}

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
    if (it == end || doc_->text(it->key, it->keySize) != k) return {};
    return SceneNode(doc_, it->rec);
}

std::optional<std::string_view> SceneNode::findString(std::string_view k) const {
    SceneNode n = find(k);
    if (!n.isString()) return std::nullopt;
    return n.string();
}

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
