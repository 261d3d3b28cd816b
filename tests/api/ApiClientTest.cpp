// GoogleTest comes first: cpprest defines a macro U that breaks its templates.
#include <gtest/gtest.h>

#include "api/ApiClient.h"
#include "api/ApiConfiguration.h"

#include <memory>
#include <stdexcept>

using orchestrator::api::ApiClient;
using orchestrator::api::ApiConfiguration;

TEST(ApiClient, KeepsTheSharedConfigurationAndStartsWithoutResponseHandler)
{
    const auto configuration = std::make_shared<const ApiConfiguration>();
    const ApiClient client(configuration);
    EXPECT_EQ(client.getConfiguration(), configuration);
    EXPECT_FALSE(client.getResponseHandler());
}

// Every request reads the configuration; a null one would fail only later, inside callApi.
TEST(ApiClient, NullConfigurationIsRefused)
{
    EXPECT_THROW(ApiClient(nullptr), std::invalid_argument);
    ApiClient client(std::make_shared<const ApiConfiguration>());
    const auto kept = client.getConfiguration();
    EXPECT_THROW(client.setConfiguration(nullptr), std::invalid_argument);
    EXPECT_EQ(client.getConfiguration(), kept);
}
