#pragma once

#include <wx/log.h>

#include <exception>
#include <map>
#include <optional>
#include <string>

// What one facade operation makes of a failed service call. By default a failed answer
// (ApiException) raises the API error text and a failed connection (http_exception) the
// chosen connection text, both as msg_exception; other failures pass through unchanged.
class FailurePolicy {
public:
    enum class ConnectionText {
        Long,  // "Connection error - ensure that your internet connection works: " + cause
        Short  // "Connection error: " + cause
    };

    explicit FailurePolicy(ConnectionText connectionText);

    // A failed answer with this status raises this text instead of the API error text.
    FailurePolicy& RaiseForStatus(int status, std::string text);
    // Every failed answer without a rule of its own raises this text.
    FailurePolicy& RaiseForEveryStatus(std::string text);
    // A failed answer with this status is the operation's own answer: the call gives no value.
    FailurePolicy& AnswerForStatus(int status);
    // Logs the API error text of every failed answer at this level, verbatim.
    FailurePolicy& LogFailedAnswers(wxLogLevel level);
    // Logs the connection text of every failed connection at this level, verbatim.
    FailurePolicy& LogFailedConnections(wxLogLevel level);
    // Any other std::exception becomes a plain std::exception without a message of its own.
    FailurePolicy& HideOtherFailures();

    // True when some failed answer can be the operation's own answer.
    bool AnswersFailures() const;

    // Raises what the failure becomes under this policy; returns only when it is the
    // operation's own answer.
    void Handle(const std::exception_ptr& failure) const;

private:
    struct StatusRule {
        bool answers;
        std::string text;
    };

    const StatusRule* RuleFor(int status) const;

    ConnectionText m_connectionText;
    std::map<int, StatusRule> m_statusRules;
    std::optional<StatusRule> m_everyStatusRule;
    std::optional<wxLogLevel> m_failedAnswerLogLevel;
    std::optional<wxLogLevel> m_failedConnectionLogLevel;
    bool m_hideOtherFailures = false;
};
