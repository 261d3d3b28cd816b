#include "LaunchGate.h"

#include "LaunchUrl.h"
#include "ServerOrigin.h"

#include <wx/log.h>

void LogLinkNotTaken(LaunchVerdict verdict)
{
    if (verdict != LaunchVerdict::Started) {
        wxLogMessage("%s", "A link arrived while the window was closing and was not taken.");
    }
}

void LaunchGate::SetServers(std::string configuredServerUrl, std::vector<std::string> trustedForLinks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_configuredServerUrl = std::move(configuredServerUrl);
    m_trustedForLinks = std::move(trustedForLinks);
}

LaunchAdmission LaunchGate::Admit(const wxString& url)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    LaunchAdmission admission{Examine(url), 0};
    if (admission.verdict == LaunchVerdict::Started) {
        m_runInProgress = true;
        admission.ticket = ++m_lastTicket;
        m_admitted = Admitted{admission.ticket, url};
    }
    return admission;
}

std::optional<wxString> LaunchGate::TakeAdmitted()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_admitted) {
        return std::nullopt;
    }
    const wxString url = m_admitted->url;
    m_lastTakenTicket = m_admitted->ticket;
    m_admitted.reset();
    m_taken.notify_all();
    return url;
}

LaunchVerdict LaunchGate::AwaitTaken(std::uint64_t ticket, std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto waiting = [this, ticket] { return m_admitted && m_admitted->ticket == ticket; };
    if (m_taken.wait_for(lock, bound, [&] { return !waiting(); })) {
        return m_lastTakenTicket == ticket ? LaunchVerdict::Started : LaunchVerdict::Closing;
    }
    // Withdrawn under the lock: the window can no longer take it, and the next link may start.
    m_admitted.reset();
    m_runInProgress = false;
    return LaunchVerdict::Withdrawn;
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
    m_admitted.reset();
    m_taken.notify_all();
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
