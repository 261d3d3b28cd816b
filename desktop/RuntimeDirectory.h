#pragma once

#include "UniqueFd.h"

#include <string>

class DataDirectory;

// Where the single-instance socket lives: a directory that only the user can enter, never one in
// a place that other users share.
class RuntimeDirectory {
public:
    // "<XDG_RUNTIME_DIR>/vantorel-signer" when XDG_RUNTIME_DIR (may be null) is an absolute path
    // to a directory of the user's that no one else can write to and the socket path fits;
    // otherwise "run" inside the private data directory, made through its descriptor, even where
    // the socket path does not fit there (see SocketPath). Either is made private first; empty
    // when that fails (the name is taken by someone else or by a link).
    static std::string Choose(const char* xdgRuntimeDir, const DataDirectory& dataDirectory);

    // Creates the directory with mode 0700, or accepts an existing one that is no symbolic link
    // and belongs to the user, tightening its mode to 0700.
    static bool MakePrivate(const std::string& directory);
    // A directory that MakePrivate made, opened and checked again (no link, the user's, private):
    // the socket goes through this descriptor into the directory checked. Invalid otherwise.
    static UniqueFd OpenPrivate(const std::string& directory);

    // The path of the socket of the client of a data directory: named after that directory's
    // canonical path, so that clients of other data directories (another HOME) never take each
    // other's socket.
    // Empty when it would not fit a Unix socket address, which must never be truncated.
    static std::string SocketPath(const std::string& directory, const std::string& dataDirectory);
};
