// Time of one REST round trip on the stand-in service, each on a connection of its own as every
// call of the client makes its own HTTP client: the client's update endpoint against a bare
// cpprest request for the same resource in the same program, with the test CA alone as trust
// file and with the system bundle and the test CA. Runs alternate, so the ratios hold on a
// busy machine.
#include "StandinOrchestrator.h"
#include "TemporaryDirectory.h"
#include "api/ApiClient.h"
#include "api/ApiConfiguration.h"
#include "api/UpdateControllerApi.h"
#include "model/UpdateResource.h"

#include <cpprest/http_client.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Counted rounds; one extra uncounted round comes before them.
constexpr int ROUNDS = 100;
using Clock = std::chrono::steady_clock;
using Samples = std::vector<double>;

// Reads the file unchanged; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// Times one trip in milliseconds on the steady clock, including building the connection.
double millisecondsOf(const std::function<void()>& trip)
{
    const auto start = Clock::now();
    trip();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Copies so it can sort; with 100 samples it returns index 50. The samples must not be empty.
double median(Samples samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double minimum(const Samples& samples)
{
    return *std::min_element(samples.begin(), samples.end());
}

// Ratios are subject over baseline, for medians and for minimums; the pair count is subject's
// size.
void report(const char* title, const char* subjectName, const Samples& subject, const char* baselineName,
            const Samples& baseline)
{
    std::printf("%s: %.2fx median, %.2fx min (%s median %.2f ms, min %.2f ms; %s median %.2f ms, min %.2f ms; "
                "%zu pairs)\n",
                title, median(subject) / median(baseline), minimum(subject) / minimum(baseline), subjectName,
                median(subject), minimum(subject), baselineName, median(baseline), minimum(baseline), subject.size());
}

}  // namespace

int main()
{
    try {
        // Declared first, so it outlives the directory and every request below.
        vantorel::testing::StandinOrchestrator server;
        const vantorel::testing::TemporaryDirectory directory("vantorel-rest-bench");
        const std::string oneCertificate = server.caFile();
        const std::string systemBundle = (directory.path() / "system-and-test-ca.pem").string();
        // The temporary stream is closed at the end of this statement, so the combined bundle is
        // complete before any request reads it.
        std::ofstream(systemBundle, std::ios::binary)
            << readFile(X509_get_default_cert_file()) << readFile(oneCertificate);

        // One configuration and ApiClient serve every client trip; each trip still builds a new
        // UpdateControllerApi on them.
        auto configuration = std::make_shared<orchestrator::api::ApiConfiguration>();
        configuration->setBaseUrl(server.baseUrl());
        configuration->setUserAgent("Vantorel Enroller");
        const auto apiClient = std::make_shared<orchestrator::api::ApiClient>(configuration);
        const auto throughClient = [&apiClient] {
            orchestrator::api::UpdateControllerApi(apiClient).updateUrl("vaduru", "1.4.1").get();
        };
        // A new http_client per trip, like the client side, so neither call reuses a connection.
        const auto bareRequest = [&server] {
            web::http::client::http_client bare(server.baseUrl());
            bare.request(web::http::methods::GET, "/api/update?appId=vaduru&version=1.4.1").get().extract_json().get();
        };

        const std::vector<std::string> trustFiles = {oneCertificate, systemBundle};
        // Indexed by trust file: 0 is the test CA alone, 1 the system bundle plus test CA.
        std::vector<Samples> client(trustFiles.size()), bare(trustFiles.size());
        // The first round fills the caches and is not counted; which run goes first alternates.
        for (int round = -1; round < ROUNDS; ++round) {
            // In C++ -1 % 2 is -1, so the uncounted round -1 runs as an odd round: bare request
            // first, trust files in reverse.
            const bool evenRound = round % 2 == 0;
            for (size_t step = 0; step < trustFiles.size(); ++step) {
                // Even rounds go 0 then 1, odd rounds 1 then 0, so neither trust file is always
                // measured first.
                const size_t trust = evenRound ? step : trustFiles.size() - 1 - step;
                ::setenv("SSL_CERT_FILE", trustFiles[trust].c_str(), 1);
                double clientTrip = 0;
                double bareTrip = 0;
                if (evenRound) {
                    clientTrip = millisecondsOf(throughClient);
                    bareTrip = millisecondsOf(bareRequest);
                } else {
                    bareTrip = millisecondsOf(bareRequest);
                    clientTrip = millisecondsOf(throughClient);
                }
                // Drops round -1's samples, leaving exactly ROUNDS samples per list.
                if (round >= 0) {
                    client[trust].push_back(clientTrip);
                    bare[trust].push_back(bareTrip);
                }
            }
        }
        ::setenv("SSL_CERT_FILE", oneCertificate.c_str(), 1);

        // Compares the client against itself across trust files, so the ratio shows only what the
        // larger bundle costs.
        report("REST round trip through the client, system bundle and test CA vs test CA alone as trust file",
               "system bundle", client[1], "one certificate", client[0]);
        report("REST round trip, client vs bare cpprest request, test CA alone", "client", client[0], "bare cpprest",
               bare[0]);
        report("REST round trip, client vs bare cpprest request, system bundle and test CA", "client", client[1],
               "bare cpprest", bare[1]);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
