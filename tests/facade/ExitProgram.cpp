// A short program of the kind that sometimes hung or crashed on its way out: the calls of the
// signing road, then a call that waits for an answer and is cancelled, as a closing window
// cancels it, then the end of main as the client has it.
//   facade_exit_program BASE_URL TOKEN JWT UNANSWERED_TOKEN
// Exit status 0; 2 for bad arguments; 3 when the HTTP library's task pool let go of its work
// only after OpenSSL had freed its state.
#include "VantorelApiHelper.h"

#include <boost/asio/steady_timer.hpp>
#include <openssl/crypto.h>
#include <pplx/threadpool.h>
#include <unistd.h>

#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int EXIT_POOL_OUTLIVED_OPENSSL = 3;

// Stands for what the task pool still holds when the process exits (a connection with its TLS
// state): it is freed when the pool goes, and OpenSSL must still be there then.
class ExitOrderProbe {
public:
    ExitOrderProbe() = default;
    ExitOrderProbe(const ExitOrderProbe&) = delete;
    ExitOrderProbe& operator=(const ExitOrderProbe&) = delete;

    ~ExitOrderProbe()
    {
        // Fails once OpenSSL has been cleaned up, and only then.
        if (OPENSSL_init_crypto(0, nullptr) == 0) {
            std::fputs("the HTTP task pool let go of its work after OpenSSL had freed its state\n", stderr);
            ::_exit(EXIT_POOL_OUTLIVED_OPENSSL);
        }
    }
};

// A wait in the task pool that is still pending at exit. Its timer is never destroyed, so the
// wait ends only with the pool.
void LeaveWorkInTheTaskPool()
{
    static boost::asio::steady_timer* const timer =
        std::make_unique<boost::asio::steady_timer>(crossplat::threadpool::shared_instance().service()).release();
    timer->expires_after(std::chrono::hours(1));
    timer->async_wait([probe = std::make_shared<ExitOrderProbe>()](const boost::system::error_code&) {});
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        return 2;
    }
    wxLog::SetLogLevel(wxLOG_Info);
    {
        VantorelApiHelper api;
        api.SetBaseURL(argv[1]);
        api.authorization = std::string("Bearer ") + argv[3];
        const std::string token = argv[2];
        api.GetUpdateUrl("vaduru", "1.4.1");
        api.AcceptForSigning(token);
        api.VerifyDocumentReadyForSigning(token);
        api.GetDocumentHash(token);

        std::thread waiting([&api, unanswered = std::string(argv[4])] {
            try {
                api.AcceptForSigning(unanswered);
            } catch (const std::exception&) {
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        api.CancelCalls();
        waiting.join();
        LeaveWorkInTheTaskPool();
    }
    VantorelApiHelper::WaitForRequestsToEnd(std::chrono::seconds(2));
    return 0;
}
