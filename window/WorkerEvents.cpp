/*
 * Packs worker results into thread events queued on a window: the code goes in the integer, the
 * text in the string, and a launch verdict in the extra long.
 */
#include "WorkerEvents.h"

wxDEFINE_EVENT(EVT_WORKER_FINISHED, wxThreadEvent);

namespace {

void Post(wxEvtHandler& target, EWorkerCode code, const wxString& text, long detail)
{
    wxThreadEvent event(wxEVT_THREAD, WORKER_EVENT_ID);
    event.SetInt(code);
    event.SetString(text);
    event.SetExtraLong(detail);
    wxQueueEvent(&target, event.Clone());
}

}  // namespace

void PostWorkerEvent(wxEvtHandler& target, EWorkerCode code, const wxString& text)
{
    // Undecided here, so a URL posted this way is examined by the window.
    Post(target, code, text, static_cast<long>(LaunchVerdict::Undecided));
}

void PostDecidedLaunchUrl(wxEvtHandler& target, const wxString& url, LaunchVerdict verdict)
{
    Post(target, WORKER_URL_RECEIVED, url, static_cast<long>(verdict));
}

LaunchVerdict DecidedVerdict(const wxThreadEvent& event)
{
    return static_cast<LaunchVerdict>(event.GetExtraLong());
}
