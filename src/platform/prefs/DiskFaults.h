#pragma once
// The SQLite file layer the prefs store opens its files through. It passes every call
// to the system's own layer, except that tests can make the disk act full: while it
// does, every write to a file opened through it fails with SQLITE_FULL, the way a
// write(2) that returns ENOSPC does, for the database and its journal alike.
namespace bl::diskfaults {

// The layer's name for sqlite3_open_v2 (registered on the first call; never the
// default layer, so nothing else in the process goes through it). Null if SQLite
// could not register it; callers then open with the default layer.
const char* vfsName();

// Only for tests of the failure path.
void setDiskFull(bool full);
bool diskFull();

// Only for tests: the `n`-th write or sync from now (1 = the very next) fails, a write like a
// full disk, a sync as an I/O error, and the ones after it go through again. 0 turns it off.
void failNthStep(int n);
// Writes and syncs counted since the last failNthStep (failed or not).
int stepsSeen();

} // namespace bl::diskfaults
