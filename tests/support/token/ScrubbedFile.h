#pragma once

#include <string>
#include <vector>

namespace vantorel::testing {

// Secret bytes that a tool must read from a file: written with owner-only access, overwritten
// with zeros and removed when the object goes.
class ScrubbedFile {
public:
    ScrubbedFile(std::string path, const std::vector<unsigned char>& content);
    ~ScrubbedFile();
    ScrubbedFile(const ScrubbedFile&) = delete;
    ScrubbedFile& operator=(const ScrubbedFile&) = delete;

    const std::string& path() const;

private:
    std::string m_path;
    std::size_t m_size;
};

}  // namespace vantorel::testing
