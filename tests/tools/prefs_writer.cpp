// Child process for the crash tests: writes as fast as it can and acknowledges each write on stdout
// once it has returned, so the parent can SIGKILL it at any moment and check that every
// acknowledged write survived.
//
//   prefs_writer DB                 setInt("k<i % 50>", i), setInt("counter", i), print i
//   prefs_writer --batch DB         one commit of "b0" .. "b4" and "counter" = i, print i
//   prefs_writer --analytics FILE   design("kill_test", i), print i
//
// Both print "ready" once the store or outbox is open. Numbering continues from what the file
// already holds, so rounds on the same file keep every value increasing.
#include "platform/prefs/PrefsStore.h"
#include "platform/services/Analytics.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
void ack(const char* s) {
    std::fputs(s, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Bounded so a child whose parent died without killing it still ends.
constexpr int kMaxWrites = 5'000'000;
} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--analytics") == 0) {
        bl::JsonlAnalytics out(argv[2]);
        if (!out.isOpen()) return 2;
        ack("ready");
        for (int i = int(out.nextSeq()), n = 0; n < kMaxWrites; ++i, ++n) {
            out.design("kill_test", float(i));
            ack(std::to_string(i).c_str());
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--batch") == 0) {
        auto store = bl::PrefsStore::open(argv[2]);
        if (store->inMemoryFallback()) return 3;
        ack("ready");
        const int first = store->hasKey("counter") ? store->getInt("counter") + 1 : 0;
        for (int i = first; i < first + kMaxWrites; ++i) {
            bl::PrefsBatch b;
            for (int k = 0; k < 5; ++k)
                b.setInt("b" + std::to_string(k), i);
            b.setInt("counter", i);
            if (!store->commit(b)) return 4;
            ack(std::to_string(i).c_str());
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DB | --batch DB | --analytics FILE\n", argv[0]);
        return 2;
    }
    auto store = bl::PrefsStore::open(argv[1]);
    if (store->inMemoryFallback()) return 3;
    ack("ready");
    const int first = store->hasKey("counter") ? store->getInt("counter") + 1 : 0;
    for (int i = first; i < first + kMaxWrites; ++i) {
        if (!store->setInt("k" + std::to_string(i % 50), i)) return 4;
        if (!store->setInt("counter", i)) return 4;
        ack(std::to_string(i).c_str());
    }
    return 0;
}
