#pragma once

#include "LaunchGate.h"

#include <wx/event.h>
#include <wx/string.h>

// Id of every thread event that carries a worker result or a launch URL to the main window.
constexpr int WORKER_EVENT_ID = 6000;

// The integer of a worker event; its text depends on the code.
enum EWorkerCode {
    WORKER_FAILED = -2,          // text: the message for the user
    WORKER_PROGRESS = 0,         // text: an HTML fragment
    WORKER_WAITING = 1,          // no text
    WORKER_DOCUMENT_READY = 2,   // no text
    WORKER_UPDATE_REQUIRED = 3,  // text: the download URL
    WORKER_URL_RECEIVED = 9      // text: the launch URL
};

// Queues a worker event on the target through the toolkit's thread-safe queue; safe from any thread.
void PostWorkerEvent(wxEvtHandler& target, EWorkerCode code, const wxString& text = wxString());

// Queues WORKER_URL_RECEIVED for a link whose verdict was reached on another thread: the window
// starts it (Started) or says why it was not started, without deciding again.
void PostDecidedLaunchUrl(wxEvtHandler& target, const wxString& url, LaunchVerdict verdict);

// The verdict a WORKER_URL_RECEIVED event carries; Undecided for a link the window must examine.
LaunchVerdict DecidedVerdict(const wxThreadEvent& event);

// Queued by every worker thread as its last touch of its window. Not a worker event: the window
// counts it while it is closing too, and goes away once the last of its workers has ended.
wxDECLARE_EVENT(EVT_WORKER_FINISHED, wxThreadEvent);
