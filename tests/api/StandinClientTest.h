#pragma once

// GoogleTest comes first: cpprest defines a macro U that breaks its templates.
#include <gtest/gtest.h>

#include "StandinOrchestrator.h"
#include "api/ApiClient.h"
#include "api/ApiConfiguration.h"
#include "model/HttpContent.h"
#include "model/IHttpBody.h"

#include <map>
#include <memory>
#include <string>

// A client whose configuration points at a fresh stand-in orchestrator.
class StandinClientTest : public testing::Test
{
protected:
    using Params = std::map<std::string, std::string>;
    using Files = std::map<std::string, std::shared_ptr<orchestrator::model::HttpContent>>;

    StandinClientTest()
        : configuration(std::make_shared<orchestrator::api::ApiConfiguration>())
    {
        configuration->setBaseUrl(server.baseUrl());
        configuration->setUserAgent("Vantorel-Test/1.4.1");
        client = std::make_shared<orchestrator::api::ApiClient>(configuration);
    }

    // Forwards every argument to callApi in the same order. The defaults make a bare request with
    // no query, body, headers, form, files or content type.
    pplx::task<web::http::http_response> send(const std::string& path, const std::string& method,
                                              const Params& query = {},
                                              std::shared_ptr<orchestrator::model::IHttpBody> body = nullptr,
                                              const Params& headers = {}, const Params& form = {},
                                              const Files& files = {}, const std::string& contentType = "")
    {
        return client->callApi(path, method, query, body, headers, form, files, contentType);
    }

    // The one request the stand-in received.
    vantorel::testing::RecordedRequest onlyRequest() const
    {
        const auto requests = server.requests();
        if (requests.size() != 1)
        {
            ADD_FAILURE() << "expected one request, the stand-in received " << requests.size();
            return {};
        }
        return requests.front();
    }

    vantorel::testing::StandinOrchestrator server;
    std::shared_ptr<orchestrator::api::ApiConfiguration> configuration;
    std::shared_ptr<orchestrator::api::ApiClient> client;
};
