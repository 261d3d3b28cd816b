/*
 * Gives one test a SoftHSM2 token in a temporary directory. The constructor saves SOFTHSM2_CONF,
 * writes a configuration whose token store lies in that directory, points SOFTHSM2_CONF at it and
 * initialises the token with softhsm2-util; the destructor restores the variable and wipes both
 * PINs. Key operations spawn pkcs11-tool logged in to that token, or the separate secret-key
 * import program. Each tool writes its output to tool.log in the directory, and that output
 * becomes the exception text when the tool fails. Public keys come back as DER files and are
 * turned into PEM with OpenSSL.
 */
#include "SoftHsmToken.h"

#include "OpenSslDeleter.h"
#include "ScrubbedFile.h"

#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace vantorel::testing {
namespace {

const char SOFT_HSM_MODULE[] = "/usr/lib/softhsm/libsofthsm2.so";
const char TOKEN_LABEL[] = "vantorel-test";

void writeFile(const std::string& path, const void* data, std::size_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "open " + path);
    const ssize_t written = write(fd, data, size);
    close(fd);
    if (written != static_cast<ssize_t>(size))
        throw std::runtime_error("short write to " + path);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // Reads the whole file as raw bytes; it serves both for DER key files and for tool logs.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct FileActionsDeleter {
    void operator()(posix_spawn_file_actions_t* actions) const
    {
        posix_spawn_file_actions_destroy(actions);
        delete actions;
    }
};

// Runs a tool with a fixed argument list (no shell); its output goes to logFile. Throws with
// the tool's output when it fails.
void runTool(const std::vector<std::string>& arguments, const std::string& logFile)
{
    std::unique_ptr<posix_spawn_file_actions_t, FileActionsDeleter> actions(new posix_spawn_file_actions_t);
    posix_spawn_file_actions_init(actions.get());
    // Standard input is /dev/null, so a tool that asks for input sees end of file instead of
    // waiting on the test's terminal.
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in order, so stderr is duplicated from the already redirected stdout and
    // both go to the log. Each run truncates the log, so an error message holds only the failing
    // tool's output.
    posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO);

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0], and passing environ hands the child the
    // SOFTHSM2_CONF value set by the constructor.
    const int spawnError = posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ);
    if (spawnError != 0)
        throw std::system_error(spawnError, std::generic_category(), "cannot start " + arguments[0]);
    int status = 0;
    // Waits again only when waitpid was interrupted by a signal.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A tool killed by a signal counts as failed, just like one with a non-zero exit status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments[0] + " failed: " + readFile(logFile));
}

std::string derPublicKeyToPem(const std::string& der)
{
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    // d2i_PUBKEY parses a DER SubjectPublicKeyInfo; a null result means the bytes were not such a
    // structure.
    const OpenSslPtr<EVP_PKEY> key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der.size())));
    if (!key)
        throw std::runtime_error("token returned no readable public key");
    const OpenSslPtr<BIO> out(BIO_new(BIO_s_mem()));
    if (!out || PEM_write_bio_PUBKEY(out.get(), key.get()) != 1)
        throw std::runtime_error("cannot write public key as PEM");
    char* data = nullptr;
    // Memory BIO data is not NUL-terminated, so the returned length bounds the copy.
    const long length = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

void wipe(std::string& secret)
{
    // OPENSSL_cleanse is used because a plain memset before the string is freed may be removed by
    // the compiler as a dead store.
    OPENSSL_cleanse(secret.data(), secret.size());
}

}  // namespace

SoftHsmToken::SoftHsmToken(std::string pin, std::string soPin)
    : m_pin(std::move(pin)), m_soPin(std::move(soPin)), m_label(TOKEN_LABEL), m_directory("softhsm-token")
{
    // The earlier value is kept so the destructor can restore it, or unset the variable if there
    // was none.
    if (const char* previous = std::getenv("SOFTHSM2_CONF")) {
        m_previousConfig = previous;
        m_hadPreviousConfig = true;
    }
    // m_directory is constructed before this body runs, so the directory already exists; only the
    // tokens subdirectory is made here.
    std::filesystem::create_directory(dir() + "/tokens");
    const std::string config = "directories.tokendir = " + dir() +
                               "/tokens\n"
                               "objectstore.backend = file\n"
                               "log.level = ERROR\n"
                               "slots.removable = false\n";
    writeFile(configFile(), config.data(), config.size());
    // Set before the tool runs because the spawned process inherits this environment, and SoftHSM
    // finds its configuration through this variable.
    setenv("SOFTHSM2_CONF", configFile().c_str(), 1);
    // --free initialises the token in the first free slot. The same two PINs are used by every
    // later tool call.
    runTool({"softhsm2-util", "--init-token", "--free", "--label", m_label, "--so-pin", m_soPin, "--pin", m_pin},
            dir() + "/tool.log");
}

SoftHsmToken::~SoftHsmToken()
{
    if (m_hadPreviousConfig)
        setenv("SOFTHSM2_CONF", m_previousConfig.c_str(), 1);
    else
        unsetenv("SOFTHSM2_CONF");
    // Both PIN strings are overwritten before the member destructors free their buffers.
    wipe(m_pin);
    wipe(m_soPin);
}

const std::string& SoftHsmToken::pin() const
{
    return m_pin;
}

const std::string& SoftHsmToken::soPin() const
{
    return m_soPin;
}

const std::string& SoftHsmToken::label() const
{
    return m_label;
}

std::string SoftHsmToken::dir() const
{
    return m_directory.path().string();
}

std::string SoftHsmToken::configFile() const
{
    return dir() + "/softhsm2.conf";
}

void SoftHsmToken::initialiseAnotherToken(const std::string& label)
{
    runTool({"softhsm2-util", "--init-token", "--free", "--label", label, "--so-pin", m_soPin, "--pin", m_pin},
            dir() + "/tool.log");
}

void SoftHsmToken::generateEcKey(const std::string& label, const std::string& curve, const std::string& id)
{
    // The key type is "EC:" followed by the curve name, e.g. "EC:prime256v1" with the default
    // curve.
    runTokenTool({"--keypairgen", "--key-type", "EC:" + curve, "--label", label, "--id", id});
}

void SoftHsmToken::generateRsaKey(const std::string& label, int bits, const std::string& id)
{
    // For example, 2048 bits gives "rsa:2048"; the usage flags request a pair that can both sign
    // and decrypt.
    runTokenTool({"--keypairgen", "--key-type", "rsa:" + std::to_string(bits), "--label", label, "--id", id,
                  "--usage-sign", "--usage-decrypt"});
}

void SoftHsmToken::importSecretKey(const std::string& label, const std::vector<unsigned char>& value,
                                   const std::string& id)
{
    // The key value reaches the import program through a file rather than its command line, and
    // the ScrubbedFile zeroes and removes that file when this function returns or throws.
    const ScrubbedFile keyFile(dir() + "/secret-key.bin", value);
    runTool({SOFTHSM_SECRET_KEY_IMPORT_PATH, SOFT_HSM_MODULE, m_label, m_pin, label, id, keyFile.path()},
            dir() + "/tool.log");
}

void SoftHsmToken::addToken(const std::string& label) const
{
    runTool({"softhsm2-util", "--init-token", "--free", "--label", label, "--so-pin", m_soPin, "--pin", m_pin},
            dir() + "/tool.log");
}

std::string SoftHsmToken::publicKeyPem(const std::string& label) const
{
    const std::string derFile = dir() + "/public-key.der";
    // --read-object writes the DER encoding of the public key to derFile.
    runTokenTool({"--read-object", "--type", "pubkey", "--label", label, "--output-file", derFile});
    const std::string pem = derPublicKeyToPem(readFile(derFile));
    unlink(derFile.c_str());
    return pem;
}

void SoftHsmToken::runTokenTool(std::vector<std::string> arguments) const
{
    // Every call selects this object's own token by label and logs in as user, so keys go to the
    // first token even after another token has been added.
    std::vector<std::string> command = {"pkcs11-tool", "--module", SOFT_HSM_MODULE, "--token-label",
                                        m_label,       "--login",  "--pin",         m_pin};
    command.insert(command.end(), arguments.begin(), arguments.end());
    runTool(command, dir() + "/tool.log");
}

}  // namespace vantorel::testing
