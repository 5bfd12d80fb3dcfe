/*
 * Sends a request frame as a header and then its payload over one socket, waiting for room in
 * slices of 250 ms so that a stop or a stall is noticed between them.
 */
#include "LumetraCore/helper/RequestChannel.h"

#include "LumetraCore/helper/Frames.h"
#include "LumetraCore/model/OperationCancelled.h"

#include <cerrno>
#include <poll.h>
#include <string>
#include <sys/socket.h>

namespace lumetra {

bool RequestChannel::send(writeRequest::Request type, std::string_view payload) {
    std::string header;
    frames::appendHeader(header, static_cast<char>(type), payload.size());
    return sendAll(header) && sendAll(payload);
}

bool RequestChannel::sendAll(std::string_view bytes) {
    auto lastTaken = std::chrono::steady_clock::now();
    while (!bytes.empty()) {
        if (stop.stop_requested()) {
            throw OperationCancelled();
        }
        pollfd waiting{descriptor, POLLOUT, 0};
        if (::poll(&waiting, 1, 250) <= 0) {
            // A helper that stops reading would hold the send, and whoever waits on it, forever.
            if (std::chrono::steady_clock::now() - lastTaken > stallTimeout) {
                throw HelperStalled();
            }
            continue;
        }
        // May take only part of the bytes; the loop sends the rest. MSG_DONTWAIT keeps a full
        // buffer from blocking past the stop check.
        const ssize_t sent =
            ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            // Nothing was taken, so lastTaken stays as it was.
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
        lastTaken = std::chrono::steady_clock::now();
    }
    return true;
}

} // namespace lumetra
