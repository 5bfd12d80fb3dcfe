/*
 * Writes and reads the fixed header before each payload; Splitter calls readHeader to learn how
 * many bytes to wait for.
 */
#include "LumetraCore/helper/Frames.h"

#include "LumetraCore/helper/HelperProtocol.h"

namespace lumetra::frames {

void appendHeader(std::string& out, char type, std::size_t payloadSize) {
    out += type;
    helperProtocol::appendLittleEndian(out, static_cast<std::uint32_t>(payloadSize));
}

void append(std::string& out, char type, std::string_view payload) {
    appendHeader(out, type, payload.size());
    out.append(payload);
}

std::optional<Header> readHeader(std::string_view bytes) {
    // Skips the type byte, then copies four bytes unchecked, hence the caller's duty to supply
    // headerSize bytes.
    const auto length = helperProtocol::readLittleEndian<std::uint32_t>(bytes.substr(1));
    if (length > maxPayload) {
        return std::nullopt;
    }
    return Header{bytes[0], length};
}

} // namespace lumetra::frames
