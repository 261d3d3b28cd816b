#include "workerthread.h"

#include "mainwindow.h"

#include <wx/event.h>

#include <exception>
#include <utility>

CWorkerThread::CWorkerThread(CMainWindow* window, std::shared_ptr<void> payload, WorkerJob job)
    : wxThread(wxTHREAD_DETACHED), m_window(window), m_payload(std::move(payload)), m_job(std::move(job))
{
    m_window->WorkerStarted();
}

CWorkerThread::~CWorkerThread()
{
    // Last touch of the window: once it has handled this, a closing window may be destroyed.
    const wxThreadEvent finished(EVT_WORKER_FINISHED);
    wxQueueEvent(m_window, finished.Clone());
}

wxThread::ExitCode CWorkerThread::Entry()
{
    try {
        m_job(*m_window, m_payload);
    } catch (const std::exception& error) {
        PostWorkerEvent(*m_window, WORKER_FAILED, wxString::FromUTF8(error.what()));
    }
    return nullptr;
}
