#pragma once

#include <string>

// Where the single-instance socket and lock live: a directory that only the user can enter,
// short enough that the socket's path always fits a Unix socket address.
class RuntimeDirectory
{
public:
    // "<XDG_RUNTIME_DIR>/vantorel-signer" when XDG_RUNTIME_DIR (may be null) is an absolute path
    // to a directory of the user's that no one else can write to and the socket path fits;
    // otherwise the fallback directory. Either is made private first; empty when that fails
    // (the name is taken by someone else or by a link).
    static std::string Choose(const char* xdgRuntimeDir, const std::string& dataDirectory,
                              const std::string& fallbackBase = "/tmp");

    // "<fallbackBase>/vantorel-signer-<uid>-<digest of the data directory's path>": one client
    // per data directory, as when the lock lived there, under a name of fixed length.
    static std::string FallbackDirectory(const std::string& dataDirectory, const std::string& fallbackBase);

    // Creates the directory with mode 0700, or accepts an existing one that is no symbolic link
    // and belongs to the user, tightening its mode to 0700.
    static bool MakePrivate(const std::string& directory);

    // The socket's path in a directory; empty when it would not fit a Unix socket address,
    // which must never be truncated.
    static std::string SocketPath(const std::string& directory);
    static std::string LockPath(const std::string& directory);
};
