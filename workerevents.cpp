/*
 * Queues a thread event holding only a worker code and its text on a window.
 */
#include "workerevents.h"

wxDEFINE_EVENT(EVT_WORKER_FINISHED, wxThreadEvent);

void PostWorkerEvent(wxEvtHandler& target, EWorkerCode code, const wxString& text)
{
    wxThreadEvent event(wxEVT_THREAD, WORKER_EVENT_ID);
    event.SetInt(code);
    event.SetString(text);
    wxQueueEvent(&target, event.Clone());
}
