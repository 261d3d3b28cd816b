/*
 * Maps a failed service call to the exception the facade raises. The builder methods fill
 * per-status rules, a fallback rule, optional log levels and a flag for other failures. Handle
 * then rethrows the stored failure and sorts it into three kinds, tried in order: answers,
 * connections and anything else. It raises the chosen text as msg_exception, or returns normally
 * when the status rule marks the failure as the operation's answer.
 */
#include "FailurePolicy.h"

#include "Utf8Text.h"
#include "msg_exception.h"

#include "api/ApiException.h"

#include <cpprest/http_msg.h>

#include <wx/intl.h>

#include <utility>

using orchestrator::api::ApiException;

namespace {

std::string ApiErrorText(const ApiException& error, int status)
{
    return ToUtf8(wxString::Format(_("API error: %s Error Code: %d"), wxString::FromUTF8(error.what()), status));
}

std::string ConnectionErrorText(const web::http::http_exception& error, FailurePolicy::ConnectionText form)
{
    const wxString prefix = form == FailurePolicy::ConnectionText::Long
                                ? _("Connection error - ensure that your internet connection works: ")
                                : _("Connection error: ");
    return ToUtf8(prefix + wxString::FromUTF8(error.what()));
}

void LogVerbatim(const std::optional<wxLogLevel>& level, const std::string& text)
{
    if (level) {
        wxLogGeneric(*level, "%s", wxString::FromUTF8(text));
    }
}

}  // namespace

FailurePolicy::FailurePolicy(ConnectionText connectionText) : m_connectionText(connectionText) {}

FailurePolicy& FailurePolicy::RaiseForStatus(int status, std::string text)
{
    // A later rule for the same status replaces the earlier one, whether it raises a text or
    // answers.
    m_statusRules[status] = StatusRule{false, std::move(text)};
    return *this;
}

FailurePolicy& FailurePolicy::RaiseForEveryStatus(std::string text)
{
    m_everyStatusRule = StatusRule{false, std::move(text)};
    return *this;
}

FailurePolicy& FailurePolicy::AnswerForStatus(int status)
{
    m_statusRules[status] = StatusRule{true, std::string()};
    return *this;
}

FailurePolicy& FailurePolicy::LogFailedAnswers(wxLogLevel level)
{
    m_failedAnswerLogLevel = level;
    return *this;
}

FailurePolicy& FailurePolicy::LogFailedConnections(wxLogLevel level)
{
    m_failedConnectionLogLevel = level;
    return *this;
}

FailurePolicy& FailurePolicy::HideOtherFailures()
{
    m_hideOtherFailures = true;
    return *this;
}

bool FailurePolicy::AnswersFailures() const
{
    for (const auto& rule : m_statusRules) {
        if (rule.second.answers) {
            return true;
        }
    }
    return false;
}

const FailurePolicy::StatusRule* FailurePolicy::RuleFor(int status) const
{
    const auto found = m_statusRules.find(status);
    if (found != m_statusRules.end()) {
        return &found->second;
    }
    // A per-status rule beats the fallback. For example, with RaiseForEveryStatus("X") and
    // AnswerForStatus(404), a 404 returns and a 500 raises "X".
    return m_everyStatusRule ? &*m_everyStatusRule : nullptr;
}

void FailurePolicy::Handle(const std::exception_ptr& failure) const
{
    // ApiException derives from http_exception: answers are told apart from connections first.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& error) {
        const int status = error.error_code().value();
        const std::string apiErrorText = ApiErrorText(error, status);
        // The answer is logged before any rule is looked up, so even a status that is the
        // operation's answer appears in the log.
        LogVerbatim(m_failedAnswerLogLevel, apiErrorText);
        const StatusRule* rule = RuleFor(status);
        if (rule == nullptr) {
            throw msg_exception(apiErrorText);
        }
        // An answering rule leaves the catch block without throwing, so Handle returns normally.
        if (!rule->answers) {
            throw msg_exception(rule->text);
        }
    } catch (const web::http::http_exception& error) {
        const std::string text = ConnectionErrorText(error, m_connectionText);
        LogVerbatim(m_failedConnectionLogLevel, text);
        throw msg_exception(text);
    } catch (const std::exception&) {
        if (m_hideOtherFailures) {
            // The original message is dropped, so callers see only a bare std::exception.
            throw std::exception();
        }
        // The original exception is rethrown unchanged, with its type and text intact.
        throw;
    }
}
