/*
 * Builds and recognises the framed packets of the update connection. A receiver hands its buffered
 * bytes to ConsumePackets, which steps over garbage with IsBadPacketStart and tells a whole frame
 * from one still arriving with IsCompletePacket. The returned count is what may be dropped from
 * the buffer. Integers are put together byte by byte, so the host's byte order and alignment do
 * not matter.
 */
#include "terminal/app/UpdatePacket.h"

#include <cstring>

namespace qmupd {
namespace {

uint32_t ReadU32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

void WriteU32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

void WritePacket(char* out, uint32_t cmd, const void* payload, int32_t payloadLen) {
    WriteU32(out, kPacketMagic);
    WriteU32(out + 4, static_cast<uint32_t>(payloadLen));
    WriteU32(out + 8, 0);
    WriteU32(out + 16, cmd);
    std::memset(out + 20, 0, 28);
    if (payloadLen > 0) std::memcpy(out + kPacketHeadSize, payload, static_cast<size_t>(payloadLen));
    WriteU32(out + kPacketHeadSize + payloadLen, kPacketTail);
}

std::string MakePacket(uint32_t cmd, const std::string& payload) {
    std::string out(payload.size() + kPacketExtraSize, '\0');
    WritePacket(&out[0], cmd, payload.data(), static_cast<int32_t>(payload.size()));
    return out;
}

uint32_t PacketCommand(const char* frame) { return ReadU32(frame + 16); }
int32_t PacketLength(const char* frame) { return static_cast<int32_t>(ReadU32(frame + 4)); }

bool IsCompletePacket(const char* data, int32_t count, int32_t* frameSize) {
    if (!data || count < kPacketExtraSize) return false;
    const int32_t len = PacketLength(data);
    if (len < 0 || ReadU32(data) != kPacketMagic) return false;
    // Compared without adding to len, so that a length near the limit cannot overflow.
    if (len > count - kPacketExtraSize) return false;
    // The test above keeps this read inside the data: with 60 bytes len is at most 4, and the tail
    // then lies at 56 to 59.
    if (ReadU32(data + kPacketHeadSize + len) != kPacketTail) return false;
    if (frameSize) *frameSize = len + kPacketExtraSize;
    return true;
}

bool IsBadPacketStart(const char* data, int32_t count) {
    if (!data) return true;
    if (count >= 4 && ReadU32(data) != kPacketMagic) return true;
    // Below 8 bytes there is no full length yet, so the start stays undecided until more arrives.
    if (count < 8) return false;
    const int32_t len = PacketLength(data);
    if (len < 0) return true;
    // The tail is judged only once it has arrived; until then a frame with a good start is merely
    // incomplete.
    if (count >= kPacketHeadSize && len <= count - kPacketExtraSize &&
        ReadU32(data + kPacketHeadSize + len) != kPacketTail)
        return true;
    return false;
}

int32_t ConsumePackets(const char* data, int32_t count, const std::function<bool()>& keepGoing,
                       const std::function<void(const char* frame, int32_t payloadLen)>& onFrame) {
    int32_t p = 0;
    while (p < count && keepGoing()) {
        while (p < count && IsBadPacketStart(data + p, count - p)) ++p;
        int32_t size = 0;
        // p stays at the start of an unfinished frame, so the caller keeps those bytes for the
        // next round.
        if (!IsCompletePacket(data + p, count - p, &size)) break;
        onFrame(data + p, size - kPacketExtraSize);
        p += size;
    }
    return p;
}

} // namespace qmupd
