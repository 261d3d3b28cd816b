/*
 * Builds the files that HostileFile lists on disk for the reader tests. It also gives each kind
 * its printable name and the refusal text the reader is expected to produce.
 */
#include "HostileFiles.h"

#include "FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

const char* nameOf(HostileFile kind)
{
    switch (kind) {
    case HostileFile::FifoWithoutWriter:
        return "FifoWithoutWriter";
    case HostileFile::DevZero:
        return "DevZero";
    case HostileFile::Directory:
        return "Directory";
    case HostileFile::SparseOverBound:
        return "SparseOverBound";
    }
    return "Unknown";
}

void PrintTo(HostileFile kind, std::ostream* out)
{
    *out << nameOf(kind);
}

std::string makeHostileFile(HostileFile kind, const std::string& directory, const std::string& name, std::size_t bound)
{
    const std::string path = directory + "/" + name;
    switch (kind) {
    case HostileFile::FifoWithoutWriter:
        if (mkfifo(path.c_str(), 0600) != 0) {
            throw std::runtime_error("cannot make the FIFO " + path);
        }
        return path;
    case HostileFile::DevZero:
        // The device is used in place, so directory and name are ignored.
        return "/dev/zero";
    case HostileFile::Directory:
        if (mkdir(path.c_str(), 0700) != 0) {
            throw std::runtime_error("cannot make the directory " + path);
        }
        return path;
    case HostileFile::SparseOverBound: {
        // O_EXCL refuses a path that already exists. ftruncate to bound + 1 makes the file one
        // byte too large without writing any data, and the descriptor closes when file leaves
        // scope.
        const vokt::FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!file || ftruncate(file.get(), static_cast<off_t>(bound) + 1) != 0) {
            throw std::runtime_error("cannot make the sparse file " + path);
        }
        return path;
    }
    }
    // Reached only for a value outside the enumerators, since every case returns or throws.
    throw std::logic_error("unknown kind of hostile file");
}

std::string refusalOf(HostileFile kind, std::size_t bound)
{
    return kind == HostileFile::SparseOverBound ? "larger than " + std::to_string(bound) + " bytes"
                                                : "not a regular file";
}
