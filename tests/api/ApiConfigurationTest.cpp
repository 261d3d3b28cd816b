// GoogleTest comes first: cpprest defines a macro U that breaks its templates.
#include <gtest/gtest.h>

#include "api/ApiConfiguration.h"

#include <cpprest/http_client.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using orchestrator::api::ApiConfiguration;

// A default configuration has an empty base URL, user agent, header map and key store, while its
// HTTP settings already hold a 30-second time-out, certificate checking and no redirect following.
TEST(ApiConfiguration, StartsEmptyWithSafeClientSettings)
{
    const ApiConfiguration configuration;
    EXPECT_EQ(configuration.getBaseUrl(), "");
    EXPECT_EQ(configuration.getUserAgent(), "");
    EXPECT_TRUE(configuration.getDefaultHeaders().empty());
    // An absent key name reads back as an empty string rather than throwing; the concurrency test
    // below relies on this.
    EXPECT_EQ(configuration.getApiKey("Authorization"), "");
    const auto settings = configuration.getHttpConfig();
    EXPECT_EQ(settings.timeout<std::chrono::seconds>(), std::chrono::seconds(30));
    EXPECT_TRUE(settings.validate_certificates());
    // Zero redirects means cpprest hands 3xx answers back instead of following them, which the
    // redirect cases in CallApiFailureTest expect.
    EXPECT_EQ(settings.max_redirects(), 0u);
    EXPECT_FALSE(settings.https_to_http_redirects());
}

TEST(ApiConfiguration, SettersReplaceValues)
{
    ApiConfiguration configuration;
    configuration.setBaseUrl("https://127.0.0.1:1/base");
    configuration.setUserAgent("Vantorel");
    configuration.setApiKey("Authorization", "Bearer a");
    // Setting the same key twice replaces the value instead of keeping both.
    configuration.setApiKey("Authorization", "Bearer b");
    configuration.setDefaultHeader("Cookie", "a=1");
    configuration.setDefaultHeader("Cookie", "a=2");
    EXPECT_EQ(configuration.getBaseUrl(), "https://127.0.0.1:1/base");
    EXPECT_EQ(configuration.getUserAgent(), "Vantorel");
    EXPECT_EQ(configuration.getApiKey("Authorization"), "Bearer b");
    // Comparing the whole map also proves that only one Cookie entry remains after the second set.
    EXPECT_EQ(configuration.getDefaultHeaders(), (std::map<std::string, std::string>{{"Cookie", "a=2"}}));
}

TEST(ApiConfiguration, RemovingADefaultHeaderKeepsTheOthers)
{
    ApiConfiguration configuration;
    configuration.setDefaultHeader("Cookie", "a=1");
    configuration.setDefaultHeader("X-Trace", "t");
    configuration.removeDefaultHeader("Cookie");
    // Removing a name that was never set does nothing and does not throw.
    configuration.removeDefaultHeader("Absent");
    EXPECT_EQ(configuration.getDefaultHeaders(), (std::map<std::string, std::string>{{"X-Trace", "t"}}));
}

TEST(ApiConfiguration, NamesAreCaseSensitive)
{
    ApiConfiguration configuration;
    configuration.setApiKey("Authorization", "upper");
    // Names differing only in letter case are stored as separate entries, although HTTP treats
    // such header names as one.
    configuration.setApiKey("authorization", "lower");
    configuration.setDefaultHeader("Cookie", "upper");
    configuration.setDefaultHeader("cookie", "lower");
    EXPECT_EQ(configuration.getApiKey("Authorization"), "upper");
    EXPECT_EQ(configuration.getApiKey("authorization"), "lower");
    EXPECT_EQ(configuration.getDefaultHeaders().size(), 2u);
}

TEST(ApiConfiguration, HttpConfigIsReplacedAsAWhole)
{
    ApiConfiguration configuration;
    web::http::client::http_client_config settings;
    settings.set_timeout(std::chrono::seconds(5));
    configuration.setHttpConfig(settings);
    // The settings object built separately is stored, so its 5-second time-out is what reads back.
    EXPECT_EQ(configuration.getHttpConfig().timeout<std::chrono::seconds>(), std::chrono::seconds(5));
}

// The response handler stores "Cookie" on a task thread while requests read the headers.
TEST(ApiConfiguration, ConcurrentHeaderWritesAndReadsSeeWholeValues)
{
    ApiConfiguration configuration;
    // The long value makes each copy slow, so a write seen half done would match neither written
    // value.
    const std::string longValue(4096, 'c');
    // Atomic because both reader threads may set it at the same time.
    std::atomic<bool> torn{false};
    std::vector<std::thread> threads;
    for (int writer = 0; writer < 2; ++writer)
    {
        threads.emplace_back([&configuration, &longValue] {
            for (int i = 0; i < 2000; ++i)
            {
                // Even i writes the short value and odd i the long one, so each name keeps
                // flipping between exactly two values.
                configuration.setDefaultHeader("Cookie", i % 2 ? longValue : "s=1");
                configuration.setApiKey("Authorization", i % 2 ? longValue : "Bearer x");
            }
        });
    }
    for (int reader = 0; reader < 2; ++reader)
    {
        threads.emplace_back([&configuration, &longValue, &torn] {
            for (int i = 0; i < 2000; ++i)
            {
                // auto deduces a value type, so the reader searches its own copy of the map while
                // the writers go on.
                const auto headers = configuration.getDefaultHeaders();
                const auto found = headers.find("Cookie");
                // A missing Cookie is allowed, since a reader may run before the first write; any
                // third value means a torn read.
                if (found != headers.end() && found->second != longValue && found->second != "s=1")
                {
                    torn = true;
                }
                const std::string key = configuration.getApiKey("Authorization");
                // An empty key only means nothing was stored yet, because absent names read as "".
                if (!key.empty() && key != longValue && key != "Bearer x")
                {
                    torn = true;
                }
            }
        });
    }
    for (auto& thread : threads)
    {
        thread.join();
    }
    // All threads are joined first, so every reader has finished before the flag is checked.
    EXPECT_FALSE(torn);
}
