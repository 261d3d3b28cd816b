/*
 * Sends the link as one line over a new connection to the socket, and waits up to thirty seconds
 * for one answer line; a failed connection, a failed send or an incomplete answer all give an
 * empty string.
 */
#include "RawHandOver.h"

#include "LaunchMessage.h"
#include "LaunchMessageReader.h"
#include "UnixSocket.h"

#include <chrono>

namespace vantorel::testing {

std::string HandOverRaw(const std::string& socketPath, const std::string& link)
{
    const UniqueFd connection = UnixSocket::Connect(socketPath);
    const UnixSocket::Clock::time_point answerBy = UnixSocket::Clock::now() + std::chrono::seconds(30);
    LaunchMessageReader answer(LaunchMessage::MAX_ANSWER_BYTES);
    if (!connection || !UnixSocket::SendAll(connection.get(), link + "\n", answerBy)) {
        return std::string();
    }
    UnixSocket::ReadLine(connection.get(), -1, answerBy, answer);
    return answer.GetState() == LaunchMessageReader::State::Complete ? answer.Line() : std::string();
}

}  // namespace vantorel::testing
