#include "LaunchGate.h"

#include "LaunchUrl.h"
#include "ServerOrigin.h"

void LaunchGate::SetServers(std::string configuredServerUrl, std::vector<std::string> trustedForLinks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_configuredServerUrl = std::move(configuredServerUrl);
    m_trustedForLinks = std::move(trustedForLinks);
}

LaunchVerdict LaunchGate::Admit(const wxString& url)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const LaunchVerdict verdict = Examine(url);
    if (verdict == LaunchVerdict::Started) {
        m_runInProgress = true;
    }
    return verdict;
}

void LaunchGate::EndRun()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_runInProgress = false;
}

void LaunchGate::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closing = true;
}

bool LaunchGate::IsRunInProgress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_runInProgress;
}

LaunchVerdict LaunchGate::Examine(const wxString& url) const
{
    if (m_closing) {
        return LaunchVerdict::Closing;
    }
    // The running run keeps its token, bearer value, base URL and hash.
    if (m_runInProgress) {
        return LaunchVerdict::Busy;
    }
    // A bearer must not go out in clear text to another computer.
    if (!ServerOrigin::IsAcceptableServerUrl(m_configuredServerUrl)) {
        return LaunchVerdict::ServerUnusable;
    }
    std::string token, jwt, api;
    if (!LaunchUrl::Parse(url, token, jwt, api)) {
        return LaunchVerdict::Unparsable;
    }
    // The link must not send the user's token to a server of the link writer's choosing.
    if (!api.empty() && !ServerOrigin::IsTrusted(api, m_trustedForLinks)) {
        return LaunchVerdict::UntrustedServer;
    }
    return LaunchVerdict::Started;
}
