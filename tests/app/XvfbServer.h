#pragma once

#include <string>
#include <sys/types.h>

namespace vantorel::testing {

// An Xvfb of this process on a display number it picks itself (-displayfd), so parallel test
// programs never share one. It dies with this process and is stopped by the destructor.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

}  // namespace vantorel::testing
