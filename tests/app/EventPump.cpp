/*
 * Runs the toolkit's work in rounds: queued events, then a yield to the active loop, then idle
 * handlers. PumpUntil repeats rounds 5 ms apart until done() holds or its limit passes.
 */
#include "EventPump.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <chrono>

namespace vantorel::testing {

namespace {

void PumpOnce()
{
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->YieldFor(wxEVT_CATEGORY_ALL);
    }
    wxTheApp->ProcessIdle();
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int limitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        // done() is tested before the deadline, so a condition met late still returns true.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        PumpOnce();
        wxMilliSleep(5);
    }
    return true;
}

void PumpPending()
{
    for (int round = 0; round < 5; ++round) {
        PumpOnce();
    }
}

}  // namespace vantorel::testing
