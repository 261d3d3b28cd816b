#pragma once

#include <sys/types.h>

#include <string>
#include <thread>
#include <vector>

namespace vantorel::testing {

// A child program tied to this process: its standard input is a pipe that only this object
// holds (close-on-exec, so no other child inherits it), so the child sees end of file when
// this object goes away or this process dies. Its standard output is read line by line until
// a line starting with the ready marker; later output is copied to our standard error.
// Standard error is shared with this process.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& arguments, const std::string& readyMarker);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The ready line without its marker, e.g. "8443" for "LISTENING 8443".
    const std::string& readyText() const { return m_readyText; }
    // Lines printed before the ready line.
    const std::vector<std::string>& earlyLines() const { return m_earlyLines; }

private:
    void waitUntilReady(const std::string& readyMarker, const std::string& program);
    void stop();

    pid_t m_pid = -1;
    int m_stdinWrite = -1;
    int m_stdoutRead = -1;
    std::string m_pending;
    std::string m_readyText;
    std::vector<std::string> m_earlyLines;
    std::thread m_outputCopier;
};

}  // namespace vantorel::testing
