/*
 * Keeps one process-wide flag, off until setEnabled turns it on.
 */
#include "platform/services/Autopilot.h"

namespace bl::Autopilot {
namespace {
bool g_on = false;
}
bool enabled() { return g_on; }
void setEnabled(bool on) { g_on = on; }
} // namespace bl::Autopilot
