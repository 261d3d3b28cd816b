#pragma once

#include <wx/event.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <functional>
#include <memory>

class CMainWindow;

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

// One workflow step run on a worker thread.
using WorkerJob = std::function<void(CMainWindow&, std::shared_ptr<void>&)>;

// Queues a worker event on the target through the toolkit's thread-safe queue; safe from any thread.
void PostWorkerEvent(wxEvtHandler& target, EWorkerCode code, const wxString& text = wxString());

// Queued by every worker thread as its last touch of its window. Not a worker event: the window
// counts it while it is closing too, and goes away once the last of its workers has ended.
wxDECLARE_EVENT(EVT_WORKER_FINISHED, wxThreadEvent);

// A detached thread that runs one job for a window and reports only through worker events.
// It is made on the GUI thread; the window counts it as running from construction until its
// EVT_WORKER_FINISHED, which the destructor sends (for a thread that ran, after Entry).
class CWorkerThread : public wxThread
{
public:
    CWorkerThread(CMainWindow* window, std::shared_ptr<void> payload, WorkerJob job);
    ~CWorkerThread() override;

protected:
    ExitCode Entry() override;

private:
    CMainWindow* m_window;
    std::shared_ptr<void> m_payload;
    WorkerJob m_job;
};
