#pragma once

#include <exception>
#include <string>
#include <utility>

// An error whose message is meant for the user as it stands: the workflow shows what() in a
// message box, so the text carries no technical detail beyond what helps the user act.
class msg_exception : public std::exception {
public:
    explicit msg_exception(std::string message) : m_message(std::move(message)) {}

    const char* what() const noexcept override { return m_message.c_str(); }

private:
    const std::string m_message;
};
