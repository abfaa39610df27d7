// Cutting the remote sequence text into the nine placement slices.
#include <gmock/gmock.h>

#include "AdsFixture.h"

namespace bl::test {
namespace {

using Slices = std::vector<std::vector<int>>;

// Checks how ParseSequences turns one comma-separated text into nine slices of four numbers, plus
// the flat list of numbers read. The nine slice fields are gathered here in the order they are cut
// from the text, so one comparison covers them together and a shifted cut shows. A test sets the
// remote text first, then makes an AdsLoader and parses, because the text is read at that point.
// The expected values come from the built-in table or from all-zero slices with single entries
// overwritten.
Slices slicesOf(const AdsLoader& a) {
    return {a.MainMenuSequence,     a.PauseMenuSequence,    a.PauseRestartSequence,
            a.PauseHomeSequence,    a.GameOverHomeSequence, a.GameOverNextSequence,
            a.GameOverRestartSequence, a.FreeCashSequence,  a.GameOverStartSequence};
}

// Called without arguments it gives nine slices of four zeros, which is what a slice holds when
// the text ends before reaching it.
Slices zeros(size_t from = 0, Slices s = Slices(9, std::vector<int>(4, 0))) {
    for (size_t i = from; i < s.size(); ++i) s[i] = {0, 0, 0, 0};
    return s;
}

// Listed in the same order as slicesOf, so flattening it gives the 36 numbers of the built-in
// text.
const Slices kDefaultSlices = {{0, 1, 2, 3}, {1, 2, 0, 3}, {0, 1, 2, 3}, {2, 0, 1, 3}, {2, 1, 0, 3},
                               {0, 1, 2, 3}, {2, 0, 1, 3}, {0, 1, 2, 3}, {0, 2, 1, 3}};

std::string joined(const std::vector<int>& v, const std::string& tail = "") {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s + tail;
}

std::vector<int> flat(const Slices& s) {
    std::vector<int> out;
    for (auto& x : s) out.insert(out.end(), x.begin(), x.end());
    return out;
}

class AdsSequenceTest : public AdsFixture {
protected:
    // Each call makes a new object, so slices from an earlier parse cannot leak into the next
    // case.
    AdsLoader& loader() {
        SceneObject& o = world->createObject("Sequencer");
        return *o.addComponent<AdsLoader>();
    }
};

TEST_F(AdsSequenceTest, BuiltInTextGivesTheNineDefaultSlices) {
    AdsLoader& a = loader();
    a.ParseSequences();
    EXPECT_EQ(a.RemoteSettingSequence, AdsLoader::kBuiltInSequence);
    EXPECT_EQ(slicesOf(a), kDefaultSlices);
    EXPECT_EQ(a.intSequence, flat(kDefaultSlices));
    EXPECT_EQ(a.splitstr.size(), 36u);
    EXPECT_TRUE(logged(std::string("sequence got from remote setting: ") + AdsLoader::kBuiltInSequence));
    EXPECT_TRUE(logged("key got from remote setting: [\"0\",\"1\",\"2\",\"3\",\"1\""));
    EXPECT_TRUE(warnings.empty());
}

struct TextCase {
    const char* name;
    std::string text;
    Slices slices;
    std::vector<int> intSequence;
    int badPiece; // -1: none
};

TEST_F(AdsSequenceTest, RemoteTextIsCutAsFarAsItReads) {
    // The reversed table starts with 0,2,1,3 instead of 0,1,2,3, so falling back to the built-in
    // slices would not pass unnoticed.
    Slices reversed = kDefaultSlices;
    std::reverse(reversed.begin(), reversed.end());
    std::vector<int> long_ = flat(reversed);
    // This makes 41 numbers: the last five stay in intSequence, but the nine slices use up only
    // the first 36.
    long_.insert(long_.end(), {2, 2, 2, 2, 9});

    Slices twoTwo = zeros();
    twoTwo[0] = {2, 2, 0, 0};

    Slices untilWord = zeros();
    untilWord[0] = {1, 1, 1, 1};
    untilWord[1] = {2, 0, 0, 0}; // the slice the bad piece falls in keeps what came before it

    Slices spaced = zeros();
    spaced[0] = {7, -1, 3, 2};

    // Reading stops at the first piece that is not a whole 32-bit number, and badPiece is its
    // index counted from 0. The flat list still has one entry per piece, with 0 from the bad one
    // on: "0,,2" gives 0,0,0 although the 2 is readable. A trailing comma adds an empty 37th
    // piece, index 36.
    const TextCase cases[] = {
        {"two numbers", "2,2", twoTwo, {2, 2}, -1},
        {"more than 36 numbers: the extra ones change no slice", joined(long_), reversed, long_, -1},
        {"a trailing comma after all 36", joined(flat(kDefaultSlices), ","), kDefaultSlices,
         [] { auto v = flat(kDefaultSlices); v.push_back(0); return v; }(), 36},
        {"a word in the second slice", "1,1,1,1,2,two,0,3,0,1,2,3", untilWord, {1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0}, 5},
        {"white space and signs", " 7 ,-1,+3,\t2", spaced, {7, -1, 3, 2}, -1},
        {"an empty text", "", zeros(), {0}, 0},
        {"an empty piece", "0,,2", [] { auto s = zeros(); s[0] = {0, 0, 0, 0}; return s; }(), {0, 0, 0}, 1},
        {"beyond 32 bits", "1,2147483648", [] { auto s = zeros(); s[0] = {1, 0, 0, 0}; return s; }(), {1, 0}, 1},
        {"a decimal point", "1,2.5", [] { auto s = zeros(); s[0] = {1, 0, 0, 0}; return s; }(), {1, 0}, 1},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        remote({{"AdsSequence", c.text}});
        warnings.clear();
        AdsLoader& a = loader();
        a.ParseSequences();
        EXPECT_EQ(a.RemoteSettingSequence, c.text);
        EXPECT_EQ(slicesOf(a), c.slices);
        EXPECT_EQ(a.intSequence, c.intSequence);
        if (c.badPiece < 0) {
            EXPECT_TRUE(warnings.empty());
        } else {
            // Must stop the test on a mismatch, since the next line reads warnings[0].
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_THAT(warnings[0], ::testing::HasSubstr("piece " + std::to_string(c.badPiece)));
        }
    }
}

// The slices are cut once, at start; a later refresh only stores the text.
TEST_F(AdsSequenceTest, RefreshStoresTheTextButDoesNotCutItAgain) {
    // Set before the ad manager is made ready, because the slices are cut during its start.
    remote({{"AdsSequence", "2,2"}});
    AdsLoader& a = readyAdManager();
    ASSERT_EQ(a.MainMenuSequence, (std::vector<int>{2, 2, 0, 0}));
    remote({{"AdsSequence", "1,1,1,1"}, {"admobStatus", true}});
    RemoteValues::Instance->UpdateValues();
    EXPECT_EQ(a.RemoteSettingSequence, "1,1,1,1");
    EXPECT_EQ(a.MainMenuSequence, (std::vector<int>{2, 2, 0, 0}));
}

} // namespace
} // namespace bl::test
