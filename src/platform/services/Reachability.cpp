/*
 * Looks through the machine's network interfaces and stops at the first that is up, running, not
 * loopback and has an IPv4 or IPv6 address. A failed query counts as no network.
 */
#include "platform/services/Reachability.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif

namespace bl::Reachability {
#ifdef __EMSCRIPTEN__
// The browser knows whether it is online.
bool machineHasNetwork() { return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0; }
#else
bool machineHasNetwork() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        // ifa_addr can be null, so it is tested before sa_family is read.
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP) ||
            !(i->ifa_flags & IFF_RUNNING))
            continue;
        int fam = i->ifa_addr->sa_family;
        found = fam == AF_INET || fam == AF_INET6;
    }
    freeifaddrs(list);
    return found;
}
#endif
} // namespace bl::Reachability
