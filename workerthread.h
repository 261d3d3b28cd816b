#pragma once

#include "WorkerEvents.h"

#include <wx/thread.h>

#include <functional>
#include <memory>

class CMainWindow;

// One workflow step run on a worker thread.
using WorkerJob = std::function<void(CMainWindow&, std::shared_ptr<void>&)>;

// A detached thread that runs one job for a window and reports only through worker events.
// It is made on the GUI thread; the window counts it as running from construction until its
// EVT_WORKER_FINISHED, which the destructor sends (for a thread that ran, after Entry).
class CWorkerThread : public wxThread {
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
