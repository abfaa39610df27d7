/*
 * Checks that analytics events reach a JSON Lines file whole, numbered and in call order, and that
 * game code reports to whichever Analytics is installed. Most tests write through JsonlAnalytics
 * into a fresh directory and then read the file back, either as raw bytes or through readJsonl(),
 * which skips lines that are not objects. The file itself carries state from one opening to the
 * next: its last valid number decides the following one, and an unfinished last line is cut when
 * it is opened. LogCapture has to be created before the outbox whose messages a test wants to see.
 */
#include "platform/log/Log.h"
#include "platform/services/Analytics.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <cctype>
#include <string>
#include <vector>

namespace bl {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ojson = nlohmann::ordered_json;

struct TempDir : test::TempDir {
    TempDir() : test::TempDir("analytics") {}
};

// Collects log lines of every level while it lives. The log keeps this object's address, so it
// must not be moved or copied while installed. Use one at a time: the destructor sets the sink to
// none instead of restoring an earlier one.
class LogCapture {
public:
    LogCapture() { log::setSink(&LogCapture::sink, this); }
    ~LogCapture() { log::setSink(nullptr, nullptr); }
    std::vector<std::string> lines(log::Level level) const {
        std::vector<std::string> out;
        for (const auto& [l, s] : lines_)
            if (l == level) out.push_back(s);
        return out;
    }

private:
    static void sink(log::Level l, std::string_view s, void* self) {
        static_cast<LogCapture*>(self)->lines_.emplace_back(l, std::string(s));
    }
    std::vector<std::pair<log::Level, std::string>> lines_;
};

// Binary mode keeps the bytes exactly as stored, which the byte comparisons below depend on. A
// file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file. The stream closes on return, so the bytes are on disk before a test
// opens the path again.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Splits at newlines and keeps blank lines as empty strings. "a\nb\n" gives "a" and "b" with
// nothing after them, while "a\nb" gives the same two, the second being an unfinished line.
std::vector<std::string> rawLines(const std::string& bytes) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = bytes.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(bytes.substr(start, nl - start));
    if (start != bytes.size()) out.push_back(bytes.substr(start)); // a fragment, reported by the caller
    return out;
}

// "2026-05-01T12:34:56.789Z"
bool isUtcTimestamp(const std::string& t) {
    // Each 'd' stands for one digit and every other character must match itself. Only the form is
    // checked, so a month of 99 would pass.
    const std::string form = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (t.size() != form.size()) return false;
    // The character is cast to unsigned char because isdigit is undefined for negative values,
    // which bytes above 127 can become.
    for (size_t i = 0; i < t.size(); ++i)
        if (form[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(t[i])) : t[i] != form[i]) return false;
    return true;
}

// ordered_json appends a new key at the end, so the number lands after the event's own fields,
// where the outbox is expected to write it.
ojson withSeq(ojson j, int64_t seq) {
    j["seq"] = seq;
    return j;
}

// Pairs one reporting call with the exact line it should produce; the number is left out because
// it depends on the position in the file.
struct EventCase {
    const char* name;
    std::function<void(Analytics&)> report;
    ojson line; // without "seq"
};

// Built once and shared, so the loop that reports and the loop that checks go through the same
// list by index.
const std::vector<EventCase>& eventCases() {
    // The rows with a zero score and a zero value matter: a zero that was passed must be written,
    // while one that was left out gives no field at all. Unused progression levels are dropped
    // from the list rather than written as empty strings.
    static const std::vector<EventCase> cases = {
        {"level start, one level of progression",
         [](Analytics& a) { a.progression(ProgressionStatus::Start, "Harbor"); },
         ojson{{"type", "progression"}, {"status", "start"}, {"progression", {"Harbor"}}}},
        {"route completed with score",
         [](Analytics& a) { a.progression(ProgressionStatus::Complete, "Harbor", "Route3", "Stop7", 1250); },
         ojson{{"type", "progression"},
               {"status", "complete"},
               {"progression", {"Harbor", "Route3", "Stop7"}},
               {"score", 1250}}},
        {"failed with a zero score",
         [](Analytics& a) { a.progression(ProgressionStatus::Fail, "Harbor", "Route3", {}, 0); },
         ojson{{"type", "progression"},
               {"status", "fail"},
               {"progression", {"Harbor", "Route3"}},
               {"score", 0}}},
        {"negative score", [](Analytics& a) { a.progression(ProgressionStatus::Fail, "Hills", {}, {}, -5); },
         ojson{{"type", "progression"}, {"status", "fail"}, {"progression", {"Hills"}}, {"score", -5}}},
        {"design without value", [](Analytics& a) { a.design("tutorial:skipped"); },
         ojson{{"type", "design"}, {"event", "tutorial:skipped"}}},
        {"design with value", [](Analytics& a) { a.design("fuel:left", 0.25f); },
         ojson{{"type", "design"}, {"event", "fuel:left"}, {"value", 0.25}}},
        {"design with zero value", [](Analytics& a) { a.design("crashes", 0.0f); },
         ojson{{"type", "design"}, {"event", "crashes"}, {"value", 0.0}}},
        {"coins earned", [](Analytics& a) { a.resource(ResourceFlow::Source, "coins", 150, "reward", "route"); },
         ojson{{"type", "resource"},
               {"flow", "source"},
               {"currency", "coins"},
               {"amount", 150.0},
               {"itemType", "reward"},
               {"itemId", "route"}}},
        {"coins spent, fractional",
         [](Analytics& a) { a.resource(ResourceFlow::Sink, "coins", 0.1f, "shop", "paint_red"); },
         ojson{{"type", "resource"},
               {"flow", "sink"},
               {"currency", "coins"},
               {"amount", 0.1},
               {"itemType", "shop"},
               {"itemId", "paint_red"}}},
        {"unicode and quotes",
         [](Analytics& a) { a.design("stop:Müller-Straße \"🚌\""); },
         ojson{{"type", "design"}, {"event", "stop:Müller-Straße \"🚌\""}}},
    };
    return cases;
}

TEST(AnalyticsJsonlTest, EachEventIsOneLineWithItsFieldsInCallOrder) {
    TempDir dir;
    const std::string path = dir.file("analytics.jsonl");
    {
        // The inner block ends the outbox's life before the file is read.
        JsonlAnalytics out(path);
        ASSERT_TRUE(out.isOpen());
        EXPECT_EQ(out.nextSeq(), 1);
        for (const EventCase& c : eventCases()) c.report(out);
    }
    const std::string bytes = readFile(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\n');
    const auto lines = rawLines(bytes);
    // The sizes must match before the loop, which uses the line index to look up the event.
    ASSERT_EQ(lines.size(), eventCases().size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const EventCase& c = eventCases()[i];
        SCOPED_TRACE(c.name);
        // Parsing without exceptions turns a bad line into a discarded value, so the test can fail
        // and show the text.
        ojson got = ojson::parse(lines[i], nullptr, false);
        ASSERT_FALSE(got.is_discarded()) << lines[i];
        // The time closes the line; it is checked for its form, the rest exactly.
        ASSERT_TRUE(!got.empty() && got.back().is_string()) << lines[i];
        EXPECT_TRUE(isUtcTimestamp(got["time"].get<std::string>())) << lines[i];
        EXPECT_EQ(std::prev(got.end()).key(), "time") << lines[i];
        // The time differs on each run, so it is taken out once its form and position are checked;
        // what is left can be compared exactly.
        got.erase("time");
        // ordered_json compares field order as well: "type" first, "seq" after the event's fields.
        EXPECT_EQ(got, withSeq(c.line, int64_t(i + 1))) << lines[i];
    }
    EXPECT_EQ(readJsonl(path).size(), eventCases().size());
}

TEST(AnalyticsJsonlTest, FloatsAreWrittenShortestAndReadBackExactly) {
    // Covers a fraction with no exact binary form, both ends of the float range, the smallest
    // subnormal, and 2^24, up to which a float holds every whole number.
    const float values[] = {0.1f, 1e-7f, 123456.789f, FLT_MAX, -FLT_MIN, FLT_TRUE_MIN, 16777216.0f, -2.5f};
    TempDir dir;
    const std::string path = dir.file("analytics.jsonl");
    {
        JsonlAnalytics out(path);
        for (float v : values) out.resource(ResourceFlow::Sink, "coins", v, "shop", "x");
    }
    const auto lines = readJsonl(path);
    ASSERT_EQ(lines.size(), std::size(values));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(values[i]);
        // JSON numbers are read as double, so the value is narrowed to float before the
        // comparison.
        const float back = float(lines[i]["amount"].get<double>());
        // Comparing bits allows no tolerance at all.
        EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(values[i]));
    }
    // The round trip above would also succeed for a float written with its widened digits, since
    // narrowing gives the same float back. Only this comparison as double shows that the short
    // form was written.
    EXPECT_EQ(lines[0]["amount"].get<double>(), 0.1) << "not widened to 0.10000000149011612";
}

TEST(AnalyticsJsonlTest, SeqContinuesAfterReopen) {
    TempDir dir;
    const std::string path = dir.file("analytics.jsonl");
    {
        JsonlAnalytics out(path);
        for (int i = 0; i < 3; ++i) out.design("a");
    }
    {
        JsonlAnalytics out(path);
        // Three events were numbered 1 to 3, so the second outbox must find the 3 in the file and
        // go on with 4.
        EXPECT_EQ(out.nextSeq(), 4);
        out.design("b");
        out.progression(ProgressionStatus::Start, "Harbor");
    }
    const auto lines = readJsonl(path);
    ASSERT_EQ(lines.size(), 5u);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]["seq"], i + 1);
    // Index 3 is the first line written after reopening, so the earlier three lines were appended
    // to, not replaced.
    EXPECT_EQ(lines[3]["event"], "b");
}

TEST(AnalyticsJsonlTest, SeqContinuesFromTheLastLineThatHasOne) {
    struct Case {
        const char* name;
        std::string content;
        int64_t next;
    };
    // In the third row the last usable number is 8: the text, the blank line and the string "nine"
    // after it are passed over, so the next is 9. Without any number in the file, counting starts
    // at 1.
    const Case cases[] = {
        {"empty file", "", 1},
        {"numbering started elsewhere", "{\"type\":\"design\",\"event\":\"x\",\"seq\":41}\n", 42},
        {"unreadable lines after it",
         "{\"type\":\"design\",\"seq\":7}\n{\"type\":\"design\",\"seq\":8}\nnot json\n\n{\"seq\":\"nine\"}\n", 9},
        {"no line has a seq", "{\"type\":\"design\"}\n[1,2]\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("analytics.jsonl");
        // The content must be there before the outbox is created, because the number to go on from
        // is known as soon as it is open.
        writeFile(path, c.content);
        JsonlAnalytics out(path);
        EXPECT_EQ(out.nextSeq(), c.next);
        out.design("after");
        // Read while the outbox is still open, so an event has to reach the file when it is
        // reported and not only at closing.
        const auto lines = readJsonl(path);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back()["seq"], c.next);
        EXPECT_EQ(readFile(path).substr(0, c.content.size()), c.content) << "earlier lines are left alone";
    }
}

TEST(AnalyticsJsonlTest, PartialLastLineIsCutAtOpen) {
    const std::string good = "{\"type\":\"design\",\"event\":\"a\",\"seq\":1}\n"
                             "{\"type\":\"design\",\"event\":\"b\",\"seq\":2}\n";
    struct Case {
        const char* name;
        // `kept` is what must remain after opening; `fragment` is the text after the last newline,
        // which must go.
        std::string kept, fragment;
        int64_t next;
    };
    // A missing newline alone marks a line as unfinished. {"seq":99} is valid JSON but is still
    // cut, so the next number is 3 and not 100. The 200000-character row makes sure the search for
    // the last newline reaches far enough back.
    const Case cases[] = {
        {"after whole lines", good, "{\"type\":\"design\",\"event\":\"cu", 3},
        {"a fragment alone", "", "{\"type\":\"progr", 1},
        {"a fragment that parses", good, "{\"seq\":99}", 3},
        {"a long fragment", good, std::string(200000, 'z'), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("analytics.jsonl");
        writeFile(path, c.kept + c.fragment);
        // Installed first, because the cut and its warning happen while the outbox is being
        // opened.
        LogCapture log;
        JsonlAnalytics out(path);
        const auto warnings = log.lines(log::Level::Warn);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_THAT(warnings[0], HasSubstr(path));
        // Checked before any event is reported: opening alone cuts the file.
        EXPECT_EQ(readFile(path), c.kept);
        EXPECT_EQ(out.nextSeq(), c.next);
        out.design("next");
        // The new event must stand on a line of its own. Joined to a leftover fragment, it would
        // not parse.
        const auto lines = rawLines(readFile(path));
        ASSERT_FALSE(lines.empty());
        const auto last = nlohmann::json::parse(lines.back());
        EXPECT_EQ(last["event"], "next");
        EXPECT_EQ(last["seq"], c.next);
    }
}

TEST(AnalyticsJsonlTest, WholeFileOpensWithoutWarnings) {
    TempDir dir;
    const std::string path = dir.file("analytics.jsonl");
    { JsonlAnalytics(path).design("a"); }
    const std::string before = readFile(path);
    // Starts after the file has been created, so only the second opening is watched.
    LogCapture log;
    JsonlAnalytics out(path);
    EXPECT_TRUE(log.lines(log::Level::Warn).empty());
    // Opening a file that ends in a whole line must not change a byte of it.
    EXPECT_EQ(readFile(path), before);
}

TEST(AnalyticsJsonlTest, InvalidUtf8StillGivesAValidLine) {
    TempDir dir;
    const std::string path = dir.file("analytics.jsonl");
    JsonlAnalytics out(path);
    // The bytes ff and fe never occur in UTF-8. The length 5 counts the three letters and these
    // two.
    out.design(std::string("bad\xff\xfe", 5));
    // c3 begins a two-byte character whose second byte is absent.
    out.resource(ResourceFlow::Source, std::string("\xc3", 1), 1, "t", "i");
    const auto lines = readJsonl(path);
    // readJsonl() skips lines it cannot parse, so two results mean that both were valid JSON.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["seq"], 1);
    // Only the readable part is checked; what takes the place of the bad bytes is left open.
    EXPECT_THAT(lines[0]["event"].get<std::string>(), HasSubstr("bad"));
    EXPECT_EQ(lines[1]["seq"], 2);
}

TEST(AnalyticsJsonlTest, UnopenableOutboxDropsEventsAndSaysSoOnce) {
    TempDir dir;
    // The parent directory does not exist, so the file cannot be created.
    const std::string path = dir.file("missing-dir/analytics.jsonl");
    LogCapture log;
    JsonlAnalytics out(path);
    EXPECT_FALSE(out.isOpen());
    out.design("a");
    out.progression(ProgressionStatus::Start, "Harbor");
    const auto errors = log.lines(log::Level::Error);
    // The single error covers the failed opening; the two events dropped afterwards add none.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr(path));
    EXPECT_FALSE(fs::exists(path));
}

TEST(AnalyticsRecordingTest, KeepsEveryEventWithItsFields) {
    RecordingAnalytics rec;
    rec.progression(ProgressionStatus::Complete, "Harbor", "Route3", {}, 900);
    rec.design("fuel:left", 0.5f);
    rec.resource(ResourceFlow::Sink, "coins", 40, "shop", "horn");
    // `auto` makes this a copy, so it would stay valid after rec.clear().
    const auto events = rec.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, AnalyticsEvent::Type::Progression);
    EXPECT_EQ(events[0].status, ProgressionStatus::Complete);
    EXPECT_EQ(events[0].progression01, "Harbor");
    EXPECT_EQ(events[0].progression02, "Route3");
    // A level that was not given is recorded as an empty string, though toJson() leaves such
    // levels out of the line.
    EXPECT_EQ(events[0].progression03, "");
    EXPECT_EQ(events[0].score, 900);
    EXPECT_EQ(events[1].type, AnalyticsEvent::Type::Design);
    EXPECT_EQ(events[1].eventId, "fuel:left");
    EXPECT_EQ(events[1].value, 0.5f);
    EXPECT_EQ(events[2].type, AnalyticsEvent::Type::Resource);
    EXPECT_EQ(events[2].flow, ResourceFlow::Sink);
    EXPECT_EQ(events[2].currency, "coins");
    EXPECT_EQ(events[2].amount, 40.0f);
    EXPECT_EQ(events[2].itemType, "shop");
    EXPECT_EQ(events[2].itemId, "horn");
    // The same event gives the same line the outbox writes.
    EXPECT_EQ(toJson(events[1]), (ojson{{"type", "design"}, {"event", "fuel:left"}, {"value", 0.5}}));
    rec.clear();
    EXPECT_TRUE(rec.events().empty());
}

TEST(AnalyticsLocatorTest, GameReportsToWhateverIsInstalled) {
    // With nothing installed, get() still returns a usable object, so game code can report without
    // checking first.
    analytics::install(nullptr);
    Analytics& fallback = analytics::get();
    fallback.design("dropped"); // must simply do nothing
    EXPECT_NE(dynamic_cast<NullAnalytics*>(&fallback), nullptr);

    RecordingAnalytics rec;
    analytics::install(&rec);
    EXPECT_EQ(&analytics::get(), &rec);
    analytics::get().design("kept");
    // Only the address of `rec` was installed, so it is taken out before the local object goes
    // away. The event after this must not reach it.
    analytics::install(nullptr);
    analytics::get().design("after");
    ASSERT_EQ(rec.events().size(), 1u);
    EXPECT_EQ(rec.events()[0].eventId, "kept");
}

TEST(AnalyticsReadJsonlTest, SkipsLinesThatAreNotJsonObjects) {
    TempDir dir;
    const std::string path = dir.file("analytics.jsonl");
    // Seven lines, of which two are whole objects. The array and the number are valid JSON but not
    // objects, and the last line is cut short.
    writeFile(path, "{\"a\":1}\nnot json\n\n[1,2]\n42\n{\"b\":2}\n{\"c\":");
    const auto lines = readJsonl(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["a"], 1);
    EXPECT_EQ(lines[1]["b"], 2);
    // A missing file gives an empty list rather than an error.
    EXPECT_TRUE(readJsonl(dir.file("absent.jsonl")).empty());
}

} // namespace
} // namespace bl
