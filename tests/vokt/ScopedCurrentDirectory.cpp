/*
 * Switches the process's current directory for the object's lifetime and switches back on
 * destruction.
 */
#include "ScopedCurrentDirectory.h"

#include <system_error>

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::filesystem::path& directory)
    : m_previous(std::filesystem::current_path())
{
    std::filesystem::current_path(directory);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory()
{
    // The error_code overload keeps the destructor from throwing if the old directory is gone.
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
}
