#pragma once

#include "InstanceLock.h"
#include "LaunchUrlListener.h"
#include "RetryThread.h"
#include "UniqueFd.h"

#include <wx/string.h>

#include <chrono>
#include <memory>
#include <string>

class DataDirectory;

// One client per user: the first start takes the lock in the private data directory and listens
// on a Unix socket in a private directory; a later start hands its launch link over that socket
// and ends, whatever its own environment.
class SingleInstance {
public:
    // What a start is to do. Client: this process holds the lock and runs the user's client;
    // ClientAfterClosing: the same, once the client that was closing has ended. Otherwise its
    // link went to the running client or could not, and the start ends.
    enum class Claim {
        Client,
        ClientAfterClosing,
        NoLock,           // there is no lock file to lock: this start runs no client either
        AlreadyRunning,   // a client runs and this start brought no link
        Taken,            // the running client started the link's run
        Busy,             // a signing run is in progress there (try again later)
        Withdrawn,        // its window did not take the link in time (try again)
        Rejected,         // the running client would not start this link
        Unreachable,      // the running client takes no links (it has no socket, or its socket is gone)
        NoAnswer,         // the running client could not be reached or did not answer
        ClosingDidNotEnd  // the running client was closing and did not end in time
    };
    enum class Listening { Started, NoDirectory, PathTooLong, Failed };

    // How long a start waits for the running client to say where it listens (it may still be
    // starting), and for a closing client to end (it ends within a few seconds).
    static constexpr std::chrono::seconds FIND_TIMEOUT{10};
    static constexpr std::chrono::seconds CLOSING_TIMEOUT{10};
    // How long a start waits for the answer to its link: far beyond what the client may take.
    static constexpr std::chrono::seconds ANSWER_TIMEOUT =
        LaunchUrlListener::MAX_ANSWER_DELAY + std::chrono::seconds(7);
    // How often the client tries again to record where it listens while the lock file cannot be
    // written (a full disk): a later start that finds no record waits FIND_TIMEOUT for one.
    static constexpr std::chrono::seconds RECORD_RETRY_PAUSE{1};

    // The lock goes into the data directory through its descriptor.
    explicit SingleInstance(const DataDirectory& dataDirectory);
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // A start's first step: takes the lock, or hands the link (may be empty) to the client that
    // holds it; error says why a link was not taken, or why there is no lock.
    Claim ClaimOrHandOver(const std::string& link, std::string& error);

    // As the client, which holds the lock: takes links from later starts on a socket in the
    // directory (see RuntimeDirectory::Choose; empty: there is none), and tells later starts
    // where, or that they cannot reach it. Anything but Started is logged. A record that cannot be
    // written is tried again every RECORD_RETRY_PAUSE until it is, or this client ends.
    Listening ListenForLaunchUrls(const std::string& socketDirectory, LaunchUrlListener::LinkHandler handler);

private:
    // What became of the link sent to the holder's socket. Closing: the holder refused it as it
    // closes, or its socket went away or dropped the link unanswered, as a closing client's does.
    // NotReached: nothing was sent (the holder accepts no connection now); None: no answer.
    enum class Answer { Taken, Busy, Withdrawn, Rejected, Closing, NotReached, None };
    Answer HandOver(const std::string& socketPath, const std::string& frame, std::string& error) const;
    // What a start is to say of a holder that refused its link or stopped listening and still
    // runs after the closing wait.
    static Claim StillRunning(const InstanceLock::Holder& holder, std::string& error);
    // Logs why no later start can reach this client, and tells them so.
    Listening NotListening(Listening why, const wxString& reason);
    // Records where this client listens (empty: nowhere); what says it in the log. Where the lock
    // file cannot be written, says so once and tries again on a thread of its own.
    void Record(const std::string& socketPath, const char* what);

    std::string m_dataDirectory;
    InstanceLock m_lock;
    // Where later starts find the socket, and the directory and name it was bound through.
    std::string m_socketPath;
    UniqueFd m_socketDirectory;
    std::string m_socketName;
    std::unique_ptr<LaunchUrlListener> m_listener;
    // While a record waits to be written; after m_lock, which it writes, so that it goes first.
    std::unique_ptr<RetryThread> m_recordRetry;
};
