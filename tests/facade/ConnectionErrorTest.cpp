#include "FacadeTest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const std::string LONG_PREFIX = "Connection error - ensure that your internet connection works: ";
const std::string SHORT_PREFIX = "Connection error: ";

// A loopback port that nobody listens on: taken from the system, then given back at once.
int closedLoopbackPort()
{
    const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socketFd < 0 || ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "no free loopback port";
    }
    ::close(socketFd);
    return ntohs(address.sin_port);
}

std::string expectedPrefix(const RoadOperation& operation)
{
    return operation.name == "GetUpdateUrl" ? SHORT_PREFIX : LONG_PREFIX;
}

}  // namespace

using ConnectionErrorTest = FacadeTest;

TEST_F(ConnectionErrorTest, UnreachableServerGivesTheConnectionTexts)
{
    api.SetBaseURL("https://127.0.0.1:" + std::to_string(closedLoopbackPort()));

    for (const RoadOperation& operation : roadOperations()) {
        SCOPED_TRACE(operation.name);
        const std::string message = messageOf([&] { operation.call(api); });
        EXPECT_EQ(message.rfind(expectedPrefix(operation), 0), 0u) << message;
        EXPECT_GT(message.size(), expectedPrefix(operation).size()) << "the cause is missing";
    }
}

TEST_F(ConnectionErrorTest, ConnectionClosedWithoutAnswerGivesTheConnectionTexts)
{
    vantorel::testing::ScriptedResponse dropped;
    dropped.drop = true;

    for (const RoadOperation& operation : roadOperations()) {
        SCOPED_TRACE(operation.name);
        server.reset();
        server.script(operation.method, operation.path, {dropped});
        const std::string message = messageOf([&] { operation.call(api); });
        EXPECT_EQ(message.rfind(expectedPrefix(operation), 0), 0u) << message;
    }
}
