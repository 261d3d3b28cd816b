#pragma once

#include "mainwindow.h"

// What the window's tests may see of its bookkeeping, and nothing more: whether a worker that
// the window started has not yet reported its end.
class MainWindowTestSeam {
public:
    static bool HasRunningWorkers(const CMainWindow& window) { return window.m_runningWorkers != 0; }
};
