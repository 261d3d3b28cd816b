/*
 * Keeps the last cookie value and mirrors it into the shared configuration's default headers.
 * Record and Forget change the value and the header under one mutex, so concurrent calls cannot
 * interleave the two steps.
 */
#include "CookieJar.h"

#include "api/ApiConfiguration.h"

#include <utility>

namespace {

const char* const COOKIE_HEADER = "Cookie";

}  // namespace

CookieJar::CookieJar(std::shared_ptr<orchestrator::api::ApiConfiguration> configuration)
    : m_configuration(std::move(configuration))
{
}

void CookieJar::Record(const std::string& value)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_value = value;
    m_configuration->setDefaultHeader(COOKIE_HEADER, m_value);
}

void CookieJar::Forget()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_value.clear();
    m_configuration->removeDefaultHeader(COOKIE_HEADER);
}

std::string CookieJar::Value() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_value;
}
