/*
 * Starts the client as a child process and follows it to its end. The constructor builds the
 * argument and environment lists. It then starts the child in one of two ways: Spawn uses
 * posix_spawn, and Fork is used when a user, a file-size limit or a user database is asked for,
 * with BecomeTheProgram carrying out the ChildSteps prepared before the fork. Both send the
 * child's error output to m_errorFile. waitFor reaps the child once and keeps its status in
 * m_status, which kill, report and WaitUntil all go through. A program run as another user is
 * taken from ReachableCopy, one shared directory of copies made on first use.
 */
#include "ClientProgram.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <utility>

// The process's own environment, read by Environment; POSIX leaves its declaration to the program.
extern char** environ;

namespace vantorel::testing {

namespace {

using namespace std::chrono_literals;

// Each inherited entry whose name is a key of changes is dropped, then every change with a value
// is added. With changes {HOME: "/h", XDG_RUNTIME_DIR: none}, the inherited HOME and
// XDG_RUNTIME_DIR go and HOME=/h is added; an entry without '=' is compared by its whole text.
std::vector<std::string> Environment(const std::map<std::string, std::optional<std::string>>& changes)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (changes.count(text.substr(0, text.find('='))) == 0) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            entries.push_back(name + "=" + *value);
        }
    }
    return entries;
}

// The program and what it reads at start (the token library, the sanitizers' suppression files),
// copied where every user can reach them: the checkout, and TMPDIR, may lie in a directory that
// only root can enter (/root, a mktemp -d folder, libpam-tmpdir's /tmp/user/0).
class ReachableCopy {
public:
    ReachableCopy()
    {
        namespace fs = std::filesystem;
        // rwxr-xr-x, set before anything is copied in, so that another user can enter the
        // directory and read the copies.
        fs::permissions(m_directory.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                fs::perms::others_read | fs::perms::others_exec);
        fs::copy_file(VANTOREL_SIGNER_PATH, program());
        m_environment["VOKT_LIBRARY"] = copy(VOKT_STANDIN_PATH, "libvokt.so");
        // Only the sanitizer variables set in this process are carried over, each with its
        // suppression file replaced by a copy.
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (const char* options = std::getenv(name)) {
                m_environment[name] = withCopiedSuppressions(options, name);
            }
        }
    }

    // Made once, on first use, and shared by every later program started as a user; a
    // function-local static is initialised only once even when threads race for it.
    static const ReachableCopy& Get()
    {
        static const ReachableCopy copy;
        return copy;
    }

    std::string program() const { return (m_directory.path() / "vantorel-signer").string(); }
    // The environment that names the copies.
    const std::map<std::string, std::string>& environment() const { return m_environment; }

private:
    std::string copy(const std::string& file, const std::string& name) const
    {
        const std::filesystem::path copied = m_directory.path() / name;
        std::filesystem::copy_file(file, copied);
        return copied.string();
    }

    // Sanitizer options ("a=1:suppressions=/path:b=2") with the suppression file's copy.
    std::string withCopiedSuppressions(const std::string& options, const std::string& name) const
    {
        const std::string key = "suppressions=";
        const size_t at = options.find(key);
        if (at == std::string::npos) {
            return options;
        }
        // Only the first "suppressions=" is rewritten. For "a=1:suppressions=/s/x.supp:b=2" under
        // ASAN_OPTIONS, from points past '=', to at the next ':', and the result is
        // "a=1:suppressions=<dir>/ASAN_OPTIONS.supp:b=2"; with no ':' after it, find gives npos
        // and min turns that into the string's end.
        const size_t from = at + key.size();
        const size_t to = std::min(options.find(':', from), options.size());
        return options.substr(0, from) + copy(options.substr(from, to - from), name + ".supp") + options.substr(to);
    }

    TemporaryDirectory m_directory{"client-program", TemporaryDirectory::Reach::EVERY_USER};
    std::map<std::string, std::string> m_environment;
};

// Writes why a call of the child failed, and ends it. Only async-signal-safe calls: other threads
// of the parent may have held locks when it forked.
[[noreturn]] void ChildFailed(const char* call, const char* argument)
{
    // Fetched before any write, which may change errno; the exit status 127 is what report() then
    // shows.
    const char* const reason = ::strerrordesc_np(errno);
    for (const char* part : {call, "(", argument, "): ", reason != nullptr ? reason : "unknown error", "\n"}) {
        const ssize_t ignored = ::write(STDERR_FILENO, part, std::strlen(part));
        static_cast<void>(ignored);
    }
    ::_exit(127);
}

// What a forked child does before it becomes the program, all of it made before the fork.
struct ChildSteps {
    // The descriptor the parent opened for the error file; -1 until Fork opens it.
    int errorOutput = -1;
    std::optional<rlimit> fileSizeLimit;
    std::string userDatabase;
    std::optional<uid_t> user;
    // The user's number as text, formatted before the fork so that a failure message needs no
    // allocation in the child.
    std::string userNumber;
    std::string workingDirectory;
    // Null-terminated arrays pointing into the constructor's vectors, which must stay alive until
    // the exec.
    char* const* argv = nullptr;
    char* const* envp = nullptr;
};

// Only async-signal-safe calls: other threads of the parent may have held locks when it forked.
[[noreturn]] void BecomeTheProgram(const ChildSteps& steps)
{
    // Redirected first so that every later failure is written to the error file. dup2 does not
    // carry close-on-exec over, so the new stderr survives execve while the original descriptor
    // closes there.
    if (::dup2(steps.errorOutput, STDERR_FILENO) < 0) {
        ChildFailed("dup2", "STDERR_FILENO");
    }
    if (steps.fileSizeLimit && ::setrlimit(RLIMIT_FSIZE, &*steps.fileSizeLimit) != 0) {
        ChildFailed("setrlimit", "RLIMIT_FSIZE");
    }
    if (!steps.userDatabase.empty()) {
        // A mount namespace of its own keeps the bind over /etc/passwd out of the rest of the
        // system.
        if (::unshare(CLONE_NEWNS) != 0) {
            ChildFailed("unshare", "CLONE_NEWNS");
        }
        // Its mounts stay its own.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            ChildFailed("mount", "/, MS_REC | MS_PRIVATE");
        }
        if (::mount(steps.userDatabase.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) {
            ChildFailed("mount", steps.userDatabase.c_str());
        }
    }
    // Groups and group go before the user: once setuid has dropped root, the process may no longer
    // change them. The group takes the user's number.
    if (steps.user) {
        if (::setgroups(0, nullptr) != 0) {
            ChildFailed("setgroups", "0, NULL");
        }
        if (::setgid(*steps.user) != 0) {
            ChildFailed("setgid", steps.userNumber.c_str());
        }
        if (::setuid(*steps.user) != 0) {
            ChildFailed("setuid", steps.userNumber.c_str());
        }
    }
    // After setuid, so the directory must be enterable by that user.
    if (!steps.workingDirectory.empty() && ::chdir(steps.workingDirectory.c_str()) != 0) {
        ChildFailed("chdir", steps.workingDirectory.c_str());
    }
    ::execve(steps.argv[0], steps.argv, steps.envp);
    // execve returns only when it failed.
    ChildFailed("execve", steps.argv[0]);
}

// The list ends with the null that execve and posix_spawn expect. The strings must not change or
// be freed while the pointers are in use.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ClientProgram::Options::Options(std::vector<std::string> givenArguments,
                                std::map<std::string, std::optional<std::string>> givenEnvironment,
                                std::string givenWorkingDirectory)
    : arguments(std::move(givenArguments)),
      environment(std::move(givenEnvironment)),
      workingDirectory(std::move(givenWorkingDirectory))
{
}

ClientProgram::ClientProgram(const Options& options, std::optional<uid_t> user)
{
    std::map<std::string, std::optional<std::string>> changes = options.environment;
    std::string program = VANTOREL_SIGNER_PATH;
    if (user) {
        program = ReachableCopy::Get().program();
        // insert keeps a key already present, so a value the test sets (VOKT_LIBRARY, for one)
        // wins over the copy's.
        changes.insert(ReachableCopy::Get().environment().begin(), ReachableCopy::Get().environment().end());
    }
    std::vector<std::string> arguments = options.arguments;
    // The program's path becomes argv[0], which both ways of starting also use as the file to run.
    arguments.insert(arguments.begin(), program);
    std::vector<std::string> environment = Environment(changes);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);

    // posix_spawn can neither change the user, nor set a limit, nor mount: a child of its own does.
    const int error = user || options.fileSizeLimit || !options.userDatabase.empty()
                          ? Fork(options, user, argv, envp)
                          : Spawn(options.workingDirectory, argv, envp);
    if (error != 0) {
        throw std::runtime_error(std::string("cannot start the client: ") + std::strerror(error));
    }
}

int ClientProgram::Spawn(const std::string& workingDirectory, std::vector<char*>& argv, std::vector<char*>& envp)
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    if (!workingDirectory.empty()) {
        ::posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    }
    // posix_spawn reports failure by its return value, an errno number, and sets m_pid on success.
    const int error = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    return error;
}

int ClientProgram::Fork(const Options& options, std::optional<uid_t> user, std::vector<char*>& argv,
                        std::vector<char*>& envp)
{
    ChildSteps steps;
    // Opened here, as this process's user: another user may not open the file.
    steps.errorOutput = ::open(m_errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (steps.errorOutput < 0) {
        return errno;
    }
    if (options.fileSizeLimit) {
        // Soft and hard limit take the same value.
        steps.fileSizeLimit = rlimit{*options.fileSizeLimit, *options.fileSizeLimit};
    }
    steps.userDatabase = options.userDatabase;
    steps.user = user;
    steps.userNumber = user ? std::to_string(*user) : std::string();
    steps.workingDirectory = options.workingDirectory;
    steps.argv = argv.data();
    steps.envp = envp.data();
    // The child never returns from BecomeTheProgram; only the parent goes on below.
    m_pid = ::fork();
    if (m_pid == 0) {
        BecomeTheProgram(steps);
    }
    // errno is read before close, which may change it; the parent's descriptor is not needed once
    // the child holds its own.
    const int error = m_pid < 0 ? errno : 0;
    ::close(steps.errorOutput);
    return error;
}

ClientProgram::~ClientProgram()
{
    // A program still running when the object goes is killed and reaped.
    kill();
}

// Checks the condition every 20 ms. A program counts as ended once waitFor with no wait gives a
// status; with an empty list every program has ended at once, so the condition is checked just
// twice.
bool WaitUntil(const std::function<bool()>& condition, const std::vector<ClientProgram*>& programs,
               std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        const bool allEnded = std::all_of(programs.begin(), programs.end(),
                                          [](ClientProgram* program) { return program->waitFor(0ms).has_value(); });
        if (allEnded) {
            // It may have come true as the last of them ended.
            return condition();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::optional<int> ClientProgram::waitFor(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls with WNOHANG every 10 ms; a limit of 0 ms checks once. The status is kept because a
    // reaped child cannot be waited for again; later calls return it without calling waitpid. A
    // signal adds 128: SIGKILL (9) gives 137.
    while (!m_status) {
        int status = 0;
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        if (ended == m_pid) {
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (ended < 0 || std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return m_status;
}

bool ClientProgram::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    return WaitUntil(condition, {this}, limit);
}

void ClientProgram::kill()
{
    // Nothing to do once it has ended or never started (m_pid -1); the 30 s wait reaps the killed
    // child.
    if (!m_status && m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        waitFor(std::chrono::seconds(30));
    }
}

std::string ClientProgram::errorOutput() const
{
    std::ifstream file(m_errorFile);
    // Read afresh on every call; a file not yet created gives an empty text.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string ClientProgram::report()
{
    // A single check with no wait, so a report never blocks.
    const std::optional<int> status = waitFor(0ms);
    return (status ? "it ended with status " + std::to_string(*status) : std::string("it still runs")) +
           "; its error output:\n" + errorOutput();
}

}  // namespace vantorel::testing
