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
    const std::string& readyText() const { return readyText_; }
    // Lines printed before the ready line.
    const std::vector<std::string>& earlyLines() const { return earlyLines_; }

private:
    void waitUntilReady(const std::string& readyMarker, const std::string& program);
    void stop();

    pid_t pid_ = -1;
    int stdinWrite_ = -1;
    int stdoutRead_ = -1;
    std::string pending_;
    std::string readyText_;
    std::vector<std::string> earlyLines_;
    std::thread outputCopier_;
};

}  // namespace vantorel::testing
