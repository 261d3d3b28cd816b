#pragma once

#include "UniqueFd.h"

#include <string>

// The client's per-user data directory, held open. It must be a directory of the effective
// user's own: root's client once wrote its files into another user's directory, through that
// user's links, and changed the mode of what a link led to. Whatever the client keeps there (log
// files, the lock, the socket's directory, the settings) is reached through this descriptor, so
// that the directory that was checked is the one written, whatever becomes of its path.
class DataDirectory {
public:
    enum class State {
        Open,
        Missing,  // it is not there, and could not be made
        Refused   // something else has its name: another user's directory or link, or no directory
    };

    // Opens the directory at path, made (one level, mode 0700) when missing; group and others
    // lose their access to it. A link in its place is followed only where the link is the user's
    // own too.
    static DataDirectory Open(const std::string& path);
    // The same for a directory that is there already: nothing is made.
    static DataDirectory OpenExisting(const std::string& path);

    State GetState() const { return m_state; }
    bool IsOpen() const { return m_state == State::Open; }
    // Why it is not open; a refusal names the directory and its owner.
    const std::string& Problem() const { return m_problem; }
    const std::string& Path() const { return m_path; }
    int Descriptor() const { return m_directory.get(); }
    // An entry's path as messages show it.
    std::string PathOf(const std::string& name) const;
    // A path that reaches the entry through the descriptor, for interfaces that take nothing but
    // paths.
    std::string PathThroughDescriptor(const std::string& name) const;

private:
    DataDirectory(std::string path, bool make);
    void OpenEntry(int parent, const std::string& name);
    void Refuse(const std::string& what);

    std::string m_path;
    UniqueFd m_directory;
    State m_state = State::Missing;
    std::string m_problem;
};
