#pragma once
// Whether this machine has a network link other than loopback, which is what a
// phone's "internet reachability" reports: a link, not a proven route.
namespace bl::Reachability {
bool machineHasNetwork();
} // namespace bl::Reachability
