#pragma once

#include "LumetraCore/helper/WriteRequest.h"

#include <chrono>
#include <stdexcept>
#include <stop_token>
#include <string_view>

namespace lumetra {

// The helper took nothing of a request for the whole stall timeout.
class HelperStalled : public std::runtime_error {
public:
    HelperStalled() : std::runtime_error("The helper program stopped taking the request.") {}
};

// The sending end of a request to the helper program (HelperProtocol.h). A socket rather than a
// pipe, so that a helper that died makes a send fail with EPIPE instead of raising SIGPIPE here.
class RequestChannel {
public:
    RequestChannel(int descriptor, std::stop_token stop, std::chrono::milliseconds stallTimeout)
        : descriptor(descriptor), stop(std::move(stop)), stallTimeout(stallTimeout) {}

    // Sends one frame. Returns false when the helper is gone (it says why in its report); throws
    // OperationCancelled once a stop is requested, and HelperStalled when the helper takes no
    // byte of it for the stall timeout.
    bool send(writeRequest::Request type, std::string_view payload);

private:
    bool sendAll(std::string_view bytes);

    int descriptor;
    std::stop_token stop;
    std::chrono::milliseconds stallTimeout;
};

} // namespace lumetra
