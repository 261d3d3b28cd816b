/*
 * Teaches googletest to print a start's claim by its enumerator name and a lock holder as its pid
 * and socket path, so failed expectations in the single-instance tests show readable values.
 */
#pragma once

#include "InstanceLock.h"
#include "SingleInstance.h"

#include <ostream>

// Failures name what a start was to do, not the enumerator's bytes.
inline void PrintTo(SingleInstance::Claim claim, std::ostream* out)
{
    // Each known enumerator prints its name and returns; any other value falls through to the
    // numbered form below, so a cast 42 prints Claim(42).
    switch (claim) {
    case SingleInstance::Claim::Client:
        *out << "Client";
        return;
    case SingleInstance::Claim::ClientAfterClosing:
        *out << "ClientAfterClosing";
        return;
    case SingleInstance::Claim::NoLock:
        *out << "NoLock";
        return;
    case SingleInstance::Claim::AlreadyRunning:
        *out << "AlreadyRunning";
        return;
    case SingleInstance::Claim::Taken:
        *out << "Taken";
        return;
    case SingleInstance::Claim::Busy:
        *out << "Busy";
        return;
    case SingleInstance::Claim::Withdrawn:
        *out << "Withdrawn";
        return;
    case SingleInstance::Claim::Rejected:
        *out << "Rejected";
        return;
    case SingleInstance::Claim::Unreachable:
        *out << "Unreachable";
        return;
    case SingleInstance::Claim::NoAnswer:
        *out << "NoAnswer";
        return;
    case SingleInstance::Claim::ClosingDidNotEnd:
        *out << "ClosingDidNotEnd";
        return;
    }
    *out << "Claim(" << static_cast<int>(claim) << ")";
}

// The quotes keep an empty socket path visible: a holder of pid 17 with no socket prints pid 17 on
// "".
inline void PrintTo(const InstanceLock::Holder& holder, std::ostream* out)
{
    *out << "pid " << holder.pid << " on \"" << holder.socketPath << "\"";
}
