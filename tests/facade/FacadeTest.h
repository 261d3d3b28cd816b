#pragma once

#include "StandinOrchestrator.h"
#include "VantorelApiHelper.h"
#include "msg_exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// One service call of the signing road, as the workflow makes it.
struct RoadOperation {
    std::string name;
    std::string method;
    std::string path;
    std::function<void(VantorelApiHelper&)> call;
};

// A facade pointed at a fresh stand-in orchestrator, with a bearer value as a launch URL gives it.
class FacadeTest : public ::testing::Test {
protected:
    static const std::string TOKEN;
    static const std::string BEARER;

    FacadeTest();

    static std::string sessionPath(const std::string& operation);
    static vantorel::testing::ScriptedResponse jsonAnswer(const std::string& body);
    static vantorel::testing::ScriptedResponse failure(int status, const std::string& reason);
    // The five operations in the road's order: update, accept, ready, hash, upload.
    static std::vector<RoadOperation> roadOperations();

    vantorel::testing::StandinOrchestrator server;
    VantorelApiHelper api;
};

// Expects the call to raise msg_exception and returns its text ("" when it did not).
template <typename Call>
std::string messageOf(Call&& call)
{
    try {
        call();
    } catch (const msg_exception& error) {
        return error.what();
    }
    ADD_FAILURE() << "no msg_exception was raised";
    return {};
}
