#pragma once
// The one prefs store the game talks to, installed by the app at start-up. Engine code and unit
// tests that never install a store still run: reads give the default, writes go nowhere.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/prefs/PrefsStore.h"

namespace bl::prefs {

// Not owned; pass nullptr to detach (e.g. before the store is destroyed).
void install(PrefsStore* store);
PrefsStore* store();

int32_t getInt(std::string_view key, int32_t def = 0);
float getFloat(std::string_view key, float def = 0.0f);
std::string getString(std::string_view key, const std::string& def = {});
void setInt(std::string_view key, int32_t v);
void setFloat(std::string_view key, float v);
void setString(std::string_view key, std::string_view v);
bool hasKey(std::string_view key);
void deleteKey(std::string_view key);

// The batch's writes in one commit, all or none (PrefsStore::commit). True once they are on disk.
// Without a store nothing is saved and false comes back.
bool commit(const PrefsBatch& batch);

// Called once each time a run of failed saves begins (see PrefsStore::setTroubleListener), for the
// installed store and any store installed later. nullptr removes it.
using TroubleListener = void (*)(void* user);
void setTroubleListener(TroubleListener fn, void* user);

// Sees every write through this facade, in order (tests check the order in which
// a screen writes related keys). nullptr removes it.
using WriteObserver = void (*)(std::string_view key, void* user);
void setWriteObserver(WriteObserver fn, void* user);

} // namespace bl::prefs
