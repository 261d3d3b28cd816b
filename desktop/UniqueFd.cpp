/*
 * Closes the owned descriptor on destruction or reset. A move sets the source to -1, so only one
 * object ever closes a given descriptor.
 */
#include "UniqueFd.h"

#include <unistd.h>

#include <utility>

UniqueFd::~UniqueFd()
{
    reset();
}

UniqueFd::UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        reset(std::exchange(other.m_fd, -1));
    }
    return *this;
}

void UniqueFd::reset(int fd)
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
}

int UniqueFd::release()
{
    return std::exchange(m_fd, -1);
}
