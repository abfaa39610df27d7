// The game's analytics events: names, statuses, scores and resource fields, as the
// screens report them through RemoteValues, and the outbox lines they become.
#include <gmock/gmock.h>

#include <filesystem>

#include "AdsFixture.h"
#include "monetization/GameAnalytics.h"
#include "support/Process.h"

namespace bl::test {
namespace {

using ::testing::ElementsAre;

// Checks what each analytics call on RemoteValues sends, and what those events look like once
// written as outbox lines. Most tests read the events from the fixture's recorder; the outbox test
// installs a file-writing sink in its place for a while. Level scores travel as a whole number in
// the score field, while task scores become text in the second progression name. Expected values
// are held per case in this struct, where an empty score means that the event must carry none,
// which is not the same as a score of 0.
struct Expected {
    AnalyticsEvent::Type type;
    ProgressionStatus status = ProgressionStatus::Start;
    std::vector<std::string> names; // progression names, or the design event
    std::optional<int> score = std::nullopt;
};

class AnalyticsGameEventsTest : public AdsFixture {
protected:
    // A RemoteValues on its own, without an ad manager: the analytics calls need neither the
    // sequencer nor the networks.
    RemoteValues& values() {
        SceneObject& o = world->createObject("Values");
        return *o.addComponent<RemoteValues>();
    }
    // Brings both kinds of event to one list, so a single comparison serves the whole table. Empty
    // progression fields are left out, so a level event gives one name and a finished task two.
    static std::vector<std::string> namesOf(const AnalyticsEvent& e) {
        if (e.type == AnalyticsEvent::Type::Design) return {e.eventId};
        std::vector<std::string> v;
        for (auto* p : {&e.progression01, &e.progression02, &e.progression03})
            if (!p->empty()) v.push_back(*p);
        return v;
    }
};

TEST_F(AnalyticsGameEventsTest, EveryOperationSendsItsEvent) {
    using T = AnalyticsEvent::Type;
    using S = ProgressionStatus;
    struct Case {
        const char* name;
        std::function<void(RemoteValues&)> call;
        Expected want;
    };
    // Level scores lose their fraction toward zero: 199.7 becomes 199, -0.5 becomes 0 and -7.9
    // becomes -7. Task scores keep theirs as text, so 12.5 gives "12.5" and 3.0 gives "3". Starts
    // and design events have no score.
    const Case cases[] = {
        {"level start", [](RemoteValues& r) { r.LogLevelStart(1); }, {T::Progression, S::Start, {"Selected_Mission1"}}},
        {"level 12 won", [](RemoteValues& r) { r.LogLevelCompleteSuccessful(12, 450.0f); },
         {T::Progression, S::Complete, {"Mission_Complete12"}, 450}},
        {"level 4 lost", [](RemoteValues& r) { r.LogLevelCompleteFailed(4, 199.7f); },
         {T::Progression, S::Fail, {"Mode1_Env1_Mission_Fail4"}, 199}},
        {"a score below one", [](RemoteValues& r) { r.LogLevelCompleteFailed(2, -0.5f); },
         {T::Progression, S::Fail, {"Mode1_Env1_Mission_Fail2"}, 0}},
        {"a score that truncates", [](RemoteValues& r) { r.LogLevelCompleteSuccessful(3, 12.9f); },
         {T::Progression, S::Complete, {"Mission_Complete3"}, 12}},
        {"a negative score", [](RemoteValues& r) { r.LogLevelCompleteSuccessful(3, -7.9f); },
         {T::Progression, S::Complete, {"Mission_Complete3"}, -7}},
        {"garage", [](RemoteValues& r) { r.LogGarageEvent(); }, {T::Progression, S::Start, {"Play_Button"}}},
        {"task start", [](RemoteValues& r) { r.LogTaskStart("Tutorial"); }, {T::Progression, S::Start, {"Tutorial"}}},
        {"task done", [](RemoteValues& r) { r.LogTaskSuccessful("Tutorial", 12.5f); },
         {T::Progression, S::Complete, {"Tutorial", "12.5"}}},
        {"task failed, whole score", [](RemoteValues& r) { r.LogTaskFailed("Park", 3.0f); },
         {T::Progression, S::Fail, {"Park", "3"}}},
        {"pause", [](RemoteValues& r) { r.LogGamePause(); }, {T::Design, S::Start, {"GamePaused"}}},
        {"pause restart", [](RemoteValues& r) { r.LogPauseRestart(); }, {T::Design, S::Start, {"PauseRestart"}}},
        {"pause home", [](RemoteValues& r) { r.LogPauseHome(); }, {T::Design, S::Start, {"PauseHome"}}},
        {"results home", [](RemoteValues& r) { r.LogGameOverHome(); }, {T::Design, S::Start, {"Game_Complete_Home"}}},
        {"results restart", [](RemoteValues& r) { r.LogGameOverRestart(); },
         {T::Design, S::Start, {"Game_Complete_Restart"}}},
        {"results next", [](RemoteValues& r) { r.LogGameOverNext(); }, {T::Design, S::Start, {"Game_Complete_Next"}}},
        {"shop open", [](RemoteValues& r) { r.LogShopOpen(); }, {T::Design, S::Start, {"Shop_Open"}}},
        {"shop close", [](RemoteValues& r) { r.LogShopClose(); }, {T::Design, S::Start, {"Shop_Exit"}}},
        {"custom", [](RemoteValues& r) { r.LogCustomEvent("Horn"); }, {T::Design, S::Start, {"Horn"}}},
    };
    RemoteValues& rv = values();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each call, so a size of 1 proves that the operation sends exactly one
        // event and not an extra one.
        events.clear();
        c.call(rv);
        auto ev = events.events();
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev[0].type, c.want.type);
        // Only progression events have a status that counts; the Start in the rows of design
        // events merely fills the field and is not compared.
        if (c.want.type == T::Progression) {
            EXPECT_EQ(ev[0].status, c.want.status);
        }
        EXPECT_EQ(namesOf(ev[0]), c.want.names);
        EXPECT_EQ(ev[0].score, c.want.score);
    }
}

TEST_F(AnalyticsGameEventsTest, ResourceEventsAreCoinsWithAnEmptyItemId) {
    RemoteValues& rv = values();
    // The flag picks the direction: true is a Source, coins gained, and false a Sink, coins spent.
    // The amount stays positive either way.
    rv.LogResourceEvent(true, 150.0f, "Reward");
    rv.LogResourceEvent(false, 2500.5f, "Bus");
    auto ev = events.events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].type, AnalyticsEvent::Type::Resource);
    EXPECT_EQ(ev[0].flow, ResourceFlow::Source);
    EXPECT_EQ(ev[1].flow, ResourceFlow::Sink);
    for (const auto& e : ev) {
        EXPECT_EQ(e.currency, "Coins");
        EXPECT_EQ(e.itemId, "");
    }
    // Exact comparison is sound here because 150 and 2500.5 both have an exact float form; an
    // amount such as 0.1 would have to be compared as a float literal.
    EXPECT_EQ(ev[0].amount, 150.0f);
    EXPECT_EQ(ev[1].amount, 2500.5f);
    EXPECT_EQ(ev[1].itemType, "Bus");
}

TEST_F(AnalyticsGameEventsTest, ScoresTruncateTowardZeroWithinTheIntRange) {
    struct Case {
        float in;
        int out;
    };
    // Converting a float outside the int range, or NaN, is undefined in C++, so these have to be
    // handled before the cast: 3e10 stops at the largest int, -3e10 at the smallest, and NaN
    // becomes 0.
    for (auto c : {Case{199.7f, 199}, Case{-0.5f, 0}, Case{12.9f, 12}, Case{-12.9f, -12}, Case{0.0f, 0},
                   Case{3e10f, INT32_MAX}, Case{-3e10f, INT32_MIN}, Case{std::nanf(""), 0}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(GameAnalytics::truncateScore(c.in), c.out);
    }
    // The text is the shortest that still names the float, so 0.1f does not print its binary tail.
    // Negative zero loses its sign, and very small values switch to exponent form. These texts end
    // up in event names, so a change of format would split one name into two.
    EXPECT_EQ(GameAnalytics::scoreText(0.1f), "0.1");
    EXPECT_EQ(GameAnalytics::scoreText(-0.0f), "0");
    EXPECT_EQ(GameAnalytics::scoreText(1e-7f), "1e-07");
}

// The outbox line of a game event, as the collector will see it.
TEST_F(AnalyticsGameEventsTest, OutboxLinesCarryTheEventFields) {
    std::string dir = makeTempDir("outbox");
    JsonlAnalytics outbox(dir + "/analytics.jsonl");
    // From here on events go to the file and no longer to the recorder, until the recorder is put
    // back below.
    analytics::install(&outbox);
    GameAnalytics::LogLevelCompleteFailed(4, 199.7f);
    GameAnalytics::LogTaskSuccessful("Tutorial", 12.5f);
    GameAnalytics::LogGamePause();
    GameAnalytics::LogResourceEvent(false, 40, "Shop");
    // Must happen before the test ends: outbox is a local object, and later events would otherwise
    // reach it after its destruction.
    analytics::install(&events);
    // The file is read while the outbox is still alive, so each line must already be written out
    // when its event is logged.
    auto lines = readJsonl(dir + "/analytics.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    for (auto& l : lines) {
        EXPECT_TRUE(l.contains("time"));
        // The time differs from run to run, so it is checked for presence and then removed. The
        // loop takes each line by reference so that the removal holds for the comparisons below.
        l.erase("time");
    }
    // Whole objects are compared, so an extra or missing field fails too. seq counts on across all
    // event types, from 1 to 4 in this file.
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"type":"progression","status":"fail",
        "progression":["Mode1_Env1_Mission_Fail4"],"score":199,"seq":1})"));
    // There is no score field here, because the task's score is already the second progression
    // name.
    EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"type":"progression","status":"complete",
        "progression":["Tutorial","12.5"],"seq":2})"));
    EXPECT_EQ(lines[2], nlohmann::json::parse(R"({"type":"design","event":"GamePaused","seq":3})"));
    // The empty itemId is written out as an empty string and not dropped, unlike unused
    // progression names. The amount compares equal whether it was stored as 40 or 40.0.
    EXPECT_EQ(lines[3], nlohmann::json::parse(R"({"type":"resource","flow":"sink","currency":"Coins","amount":40,
        "itemType":"Shop","itemId":"","seq":4})"));
}

} // namespace
} // namespace bl::test
