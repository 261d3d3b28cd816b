#pragma once

#include <wx/string.h>
#include <wx/thread.h>

#include <functional>
#include <memory>

class CMainWindow;
class wxEvtHandler;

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

// A detached thread that runs one job for a window and reports only through worker events.
// The window counts it as running from construction to destruction, which for a thread that
// ran comes after Entry has returned.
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
