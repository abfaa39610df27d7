#include "platform/prefs/Prefs.h"

#include "platform/log/Log.h"
#include "platform/prefs/PrefsStore.h"

#include <atomic>

namespace bl::prefs {
namespace {
std::atomic<PrefsStore*> g_store{nullptr};
std::atomic<bool> g_warned{false};
WriteObserver g_observer = nullptr;
TroubleListener g_trouble = nullptr;
void* g_troubleUser = nullptr;
void* g_observerUser = nullptr;

void observe(std::string_view key) {
    if (g_observer) g_observer(key, g_observerUser);
}

// One line is enough to notice a missing install; a game loop saving every frame would flood the log.
void dropped(std::string_view key) {
    if (!g_warned.exchange(true)) BL_WARN("prefs: no store installed; not saving '", key, "' (nor later writes)");
}

void troubled() {
    if (g_trouble) g_trouble(g_troubleUser);
}

// The store tells the game only while it is the installed one. A store that was installed before may
// be gone already (it is not owned here), so it is never touched again.
void listenTo(PrefsStore* s) {
    if (!s) return;
    if (!g_trouble)
        s->setTroubleListener({});
    else
        s->setTroubleListener([s] {
            if (g_store.load() == s) troubled();
        });
}
} // namespace

void install(PrefsStore* s) {
    g_store.store(s);
    listenTo(s);
    g_warned.store(false);
}

PrefsStore* store() { return g_store.load(); }

int32_t getInt(std::string_view key, int32_t def) {
    PrefsStore* s = store();
    return s ? s->getInt(key, def) : def;
}

float getFloat(std::string_view key, float def) {
    PrefsStore* s = store();
    return s ? s->getFloat(key, def) : def;
}

std::string getString(std::string_view key, const std::string& def) {
    PrefsStore* s = store();
    return s ? s->getString(key, def) : def;
}

void setWriteObserver(WriteObserver fn, void* user) {
    g_observer = fn;
    g_observerUser = user;
}

void setInt(std::string_view key, int32_t v) {
    observe(key);
    if (PrefsStore* s = store()) s->setInt(key, v);
    else dropped(key);
}

void setFloat(std::string_view key, float v) {
    observe(key);
    if (PrefsStore* s = store()) s->setFloat(key, v);
    else dropped(key);
}

void setString(std::string_view key, std::string_view v) {
    observe(key);
    if (PrefsStore* s = store()) s->setString(key, v);
    else dropped(key);
}

bool commit(const PrefsBatch& batch) {
    for (const auto& w : batch.writes())
        observe(w.key);
    if (PrefsStore* s = store()) return s->commit(batch);
    if (!batch.empty()) dropped(batch.writes().front().key);
    return false;
}

void setTroubleListener(TroubleListener fn, void* user) {
    g_trouble = fn;
    g_troubleUser = user;
    listenTo(store());
}

bool hasKey(std::string_view key) {
    PrefsStore* s = store();
    return s && s->hasKey(key);
}

void deleteKey(std::string_view key) {
    if (PrefsStore* s = store()) s->deleteKey(key);
    else dropped(key);
}

} // namespace bl::prefs
