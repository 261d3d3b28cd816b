#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vantorel::testing {

// One answer that the stand-in gives to a matching request. An empty reason takes the
// standard phrase of the status. Headers go out exactly as listed (nothing is added but
// Content-Length), so a response without a Content-Type entry has none.
struct ScriptedResponse {
    int status = 200;
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int delayMs = 0;
    bool drop = false;  // close the connection without answering
    // Instead of body: this many filler bytes, sent until the client stops reading (see
    // StandinOrchestrator::streams), declared in Content-Length or sent chunked.
    std::uint64_t streamBytes = 0;
    bool chunked = false;
    // The streamed body goes out in pieces of this many bytes (0: the stand-in's own size),
    // each this long after the one before: a server that trickles its answer.
    std::uint64_t pieceBytes = 0;
    int piecePauseMs = 0;
};

// A JSON answer whose body comes one byte at a time, each pauseMs after the one before, far
// longer than any call waits for it.
inline ScriptedResponse TrickledJsonAnswer(bool chunked, int pauseMs)
{
    ScriptedResponse answer;
    answer.headers = {{"Content-Type", "application/json"}};
    answer.streamBytes = 1000000;
    answer.chunked = chunked;
    answer.pieceBytes = 1;
    answer.piecePauseMs = pauseMs;
    return answer;
}

}  // namespace vantorel::testing
