#include "TmpfsMount.h"

#include "UniqueFd.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace vantorel::testing {

TmpfsMount::TmpfsMount(const std::string& size, std::optional<unsigned> inodes)
{
    const std::string options =
        "size=" + size + ",mode=0700" + (inodes ? ",nr_inodes=" + std::to_string(*inodes) : std::string());
    if (::mount("tmpfs", path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        m_mountError = errno;
    }
}

TmpfsMount::~TmpfsMount()
{
    // Lazily: a program the test started may still hold a file there for a moment.
    if (m_mountError == 0) {
        ::umount2(path().c_str(), MNT_DETACH);
    }
}

bool TmpfsMount::fill() const
{
    const UniqueFd file(::open((path() / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!file) {
        return false;
    }
    // A page at a time, so that not even a page is left.
    const std::vector<char> page(4096, 'f');
    while (::write(file.get(), page.data(), page.size()) > 0) {
    }
    return errno == ENOSPC;
}

}  // namespace vantorel::testing
