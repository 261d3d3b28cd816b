#pragma once

#include "LaunchUrlListener.h"
#include "UniqueFd.h"

#include <memory>
#include <string>

// One client per user (per data directory where the user has no runtime directory): the first
// start holds a lock in a private runtime directory and listens on a Unix socket beside it; a
// later start hands its launch link over that socket and ends.
class SingleInstance {
public:
    // What became of a later start's link: the running client started it, is busy with a run,
    // would not start it, is closing (the link is the later start's to run), or did not answer.
    enum class Handover { Taken, Busy, Rejected, Refused, NoAnswer };
    enum class Listening { Started, NoDirectory, PathTooLong, Failed };

    // Takes the lock in the directory (see RuntimeDirectory::Choose); an empty directory means
    // there is none, and every start runs a client of its own.
    explicit SingleInstance(std::string directory);
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool IsAnotherRunning() const { return m_anotherRunning; }

    // Sends the link to the running client and waits for its answer; error says why the link
    // was not taken.
    Handover HandOver(const std::string& link, std::string& error) const;

    // Starts taking links from later starts; anything but Started is logged.
    Listening ListenForLaunchUrls(LaunchUrlListener::LinkHandler handler);

    const std::string& Directory() const { return m_directory; }

private:
    std::string m_directory;
    UniqueFd m_lock;
    bool m_anotherRunning = false;
    std::unique_ptr<LaunchUrlListener> m_listener;
};
