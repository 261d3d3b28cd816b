/*
 * Opens the per-user data directory through a descriptor of its parent and keeps it only when it
 * is a directory owned by the effective user. The constructor splits the path, opens the parent
 * (following links) and, for Open, makes the entry. OpenEntry then judges the entry without
 * following it, opens it, checks that it was not swapped meanwhile, and judges what a link led to.
 * A failure before OpenEntry leaves the state Missing with a reason. A failure inside it goes
 * through Refuse, which also drops the descriptor.
 */
#include "DataDirectory.h"

#include "FileIdentity.h"
#include "UserDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// What an entry is, as a message says it.
std::string KindOf(const struct stat& status)
{
    // The link test comes first because the first status comes from fstatat without following
    // links; the same wording then serves for a link's target.
    if (S_ISLNK(status.st_mode)) {
        return "a link";
    }
    if (S_ISDIR(status.st_mode)) {
        return "a directory";
    }
    if (S_ISREG(status.st_mode)) {
        return "a file";
    }
    return "a special file";
}

}  // namespace

DataDirectory DataDirectory::Open(const std::string& path)
{
    return DataDirectory(path, true);
}

DataDirectory DataDirectory::OpenExisting(const std::string& path)
{
    return DataDirectory(path, false);
}

DataDirectory::DataDirectory(std::string path, bool make) : m_path(std::move(path))
{
    const std::string::size_type slash = m_path.find_last_of('/');
    // For example, "data" gives parent "." and name "data"; "/data" gives "/" and "data";
    // "/home/u/.x" gives "/home/u" and ".x".
    const std::string parentPath = slash == std::string::npos ? std::string(".")
                                   : slash == 0               ? std::string("/")
                                                              : m_path.substr(0, slash);
    const std::string name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    // The way to the parent may pass links: HOME itself often is one.
    const UniqueFd parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The state stays Missing here, and Problem() carries the errno text.
    if (!parent) {
        m_problem = "the directory " + parentPath + " cannot be opened (" + std::strerror(errno) + ")";
        return;
    }
    // EEXIST is accepted because whatever already has the name is judged in OpenEntry. The mode is
    // 0700 less the umask.
    if (make && ::mkdirat(parent.get(), name.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        m_problem = "the data directory " + m_path + " cannot be made (" + std::strerror(errno) + ")";
        return;
    }
    OpenEntry(parent.get(), name);
}

void DataDirectory::OpenEntry(int parent, const std::string& name)
{
    const uid_t user = ::geteuid();
    struct stat entry {};
    // Without following links the entry itself is seen, so a link is judged by its own owner
    // before anything it points to is touched.
    if (::fstatat(parent, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        m_problem = "the data directory " + m_path + " cannot be looked at (" + std::strerror(errno) + ")";
        return;
    }
    if (entry.st_uid != user) {
        Refuse(KindOf(entry) + " that belongs to " + UserDatabase::NameOf(entry.st_uid) + ", not to " +
               UserDatabase::NameOf(user));
        return;
    }
    const bool link = S_ISLNK(entry.st_mode);
    if (!link && !S_ISDIR(entry.st_mode)) {
        Refuse(KindOf(entry) + ", not a directory");
        return;
    }
    // A non-link is opened with O_NOFOLLOW: if a link took its place after fstatat, the open fails
    // instead of following it. A link that passed the owner check is followed.
    m_directory.reset(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (link ? 0 : O_NOFOLLOW)));
    struct stat opened {};
    if (!m_directory || ::fstat(m_directory.get(), &opened) != 0) {
        Refuse((link ? "a link that leads to no directory (" : "a directory that cannot be opened (") +
               std::string(std::strerror(errno)) + ")");
        return;
    }
    // A link cannot be changed, only replaced: the same link before and after is the one followed.
    struct stat after {};
    // A link's status and its target's differ, so a link is compared only with itself before and
    // after; a directory must also be the very file that was opened.
    if (::fstatat(parent, name.c_str(), &after, AT_SYMLINK_NOFOLLOW) != 0 || !IsSameFile(entry, after) ||
        (!link && !IsSameFile(entry, opened))) {
        Refuse("an entry that changed while it was opened");
        return;
    }
    // For a directory this repeats checks already passed; for a link it is the first look at the
    // target's kind and owner.
    if (!S_ISDIR(opened.st_mode) || opened.st_uid != user) {
        Refuse("a link to " + KindOf(opened) + " that belongs to " + UserDatabase::NameOf(opened.st_uid) + ", not to " +
               UserDatabase::NameOf(user));
        return;
    }
    // The log files may tell of the user's signing runs: the user's alone.
    if ((opened.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::fchmod(m_directory.get(), opened.st_mode & S_IRWXU);
    }
    // Reached only after every check above has passed.
    m_state = State::Open;
}

void DataDirectory::Refuse(const std::string& what)
{
    // The descriptor is dropped so that a refused entry, even one already opened, cannot be
    // reached through Descriptor().
    m_directory.reset();
    m_state = State::Refused;
    m_problem = "the data directory " + m_path + " is " + what;
}

std::string DataDirectory::PathOf(const std::string& name) const
{
    // For messages only: the path may no longer lead to the directory that was checked.
    return m_path + "/" + name;
}

std::string DataDirectory::PathThroughDescriptor(const std::string& name) const
{
    // For example, descriptor 7 and "log" give "/proc/self/fd/7/log". Through /proc this resolves
    // via the open descriptor, so it is only meaningful while the directory is open.
    return "/proc/self/fd/" + std::to_string(m_directory.get()) + "/" + name;
}
