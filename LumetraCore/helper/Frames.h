#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra::frames {

// Everything the application and its helper program say to each other travels in frames of
//   [type: 1 byte][payload length: 4 bytes, little-endian][payload]
// (HelperProtocol.h says which types there are). This is the one place that lays them out.

inline constexpr std::size_t headerSize = 5;
// No honest frame comes near this; it bounds what a hostile one can make the other side
// allocate at once.
inline constexpr std::size_t maxPayload = 256u << 20;

// Appends one frame to out; or only the header of one, for a payload sent on its own.
void append(std::string& out, char type, std::string_view payload);
void appendHeader(std::string& out, char type, std::size_t payloadSize);

struct Header {
    char type;
    std::uint32_t length;
};
// The header at the start of bytes (at least headerSize of them); nullopt for a payload longer
// than maxPayload, which no honest sender writes.
std::optional<Header> readHeader(std::string_view bytes);

// Reassembles frames from bytes as they arrive in pieces.
class Splitter {
public:
    // Hands each whole frame to onFrame(type, payload), in order; keeps the rest for the next
    // call. Returns false, handing nothing more, at a header no honest sender writes.
    template <typename OnFrame> bool feed(std::string_view bytes, OnFrame&& onFrame) {
        partial.append(bytes);
        std::size_t at = 0;
        while (partial.size() - at >= headerSize) {
            const std::optional<Header> header = readHeader(std::string_view(partial).substr(at));
            if (!header) {
                return false;
            }
            if (partial.size() - at - headerSize < header->length) {
                break;
            }
            onFrame(header->type,
                    std::string_view(partial).substr(at + headerSize, header->length));
            at += headerSize + header->length;
        }
        partial.erase(0, at);
        return true;
    }

    // Whether the bytes so far ended with a whole frame.
    bool atFrameEnd() const { return partial.empty(); }

private:
    std::string partial;
};

} // namespace lumetra::frames
