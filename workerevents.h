#pragma once

#include <wx/event.h>
#include <wx/string.h>

// Id of every thread event that carries a worker result or a launch URL to the main window.
constexpr int WORKER_EVENT_ID = 6000;

// The integer of a worker event; its text depends on the code.
enum EWorkerCode
{
    WORKER_FAILED = -2,          // text: the message for the user
    WORKER_PROGRESS = 0,         // text: an HTML fragment
    WORKER_WAITING = 1,          // no text
    WORKER_DOCUMENT_READY = 2,   // no text
    WORKER_UPDATE_REQUIRED = 3,  // text: the download URL
    WORKER_URL_RECEIVED = 9      // text: the launch URL
};

// Queues a worker event on the target through the toolkit's thread-safe queue; safe from any thread.
void PostWorkerEvent(wxEvtHandler& target, EWorkerCode code, const wxString& text = wxString());

// Queued by every worker thread as its last touch of its window. Not a worker event: the window
// counts it while it is closing too, and goes away once the last of its workers has ended.
wxDECLARE_EVENT(EVT_WORKER_FINISHED, wxThreadEvent);
