// Framing between the CTP stand-in libraries and the simulated front.
// Every frame: a 16-byte head, then the body: the record (when present)
// followed by the 88-byte response information (when present).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::ctpnet {

#pragma pack(push, 1)
struct FrameHead {
    uint32_t bodyLen;    // bytes after the head
    uint32_t kind;       // message kind (Kinds.h)
    int32_t requestId;   // echoed in answers; -1 for notices
    uint8_t last;        // 1 on the last answer of a request
    uint8_t hasRecord;   // body starts with the kind's record
    uint8_t hasRspInfo;  // body ends with the response information
    uint8_t magic;       // kFrameMagic
};
#pragma pack(pop)
static_assert(sizeof(FrameHead) == 16, "frame head is 16 bytes");

constexpr uint8_t kFrameMagic = 0xC7;
constexpr uint32_t kRspInfoSize = 88;
// A larger body is a broken peer, not a big record.
constexpr uint32_t kMaxBody = 64 * 1024;

struct Frame {
    uint32_t kind = 0;
    int32_t requestId = 0;
    bool last = true;
    bool hasRecord = false;
    bool hasRspInfo = false;
    std::vector<uint8_t> body;

    const uint8_t* Record() const { return hasRecord ? body.data() : nullptr; }
    size_t RecordSize() const { return hasRecord ? body.size() - (hasRspInfo ? kRspInfoSize : 0) : 0; }
    const uint8_t* RspInfo() const { return hasRspInfo ? body.data() + body.size() - kRspInfoSize : nullptr; }
};

// Appends one encoded frame to out. record and rspInfo may be null.
void EncodeFrame(std::string& out, uint32_t kind, int32_t requestId, bool last,
                 const void* record, size_t recordSize, const void* rspInfo);

// Cuts frames out of a byte stream. Feed bytes, then take frames until none is left.
class FrameReader {
public:
    enum class State { Ok, Broken };
    // Appends received bytes; Broken once a head is malformed or too long.
    State Feed(const void* data, size_t size);
    // Takes the next complete frame; false when none is complete yet.
    bool Next(Frame& frame);
    // Bytes of an incomplete frame still waiting (a peer that stops mid-frame leaves some).
    size_t Pending() const { return m_buf.size() - m_pos; }
    State GetState() const { return m_state; }
    const std::string& Error() const { return m_error; }

private:
    bool CheckHead();

    std::string m_buf;
    size_t m_pos = 0;
    State m_state = State::Ok;
    std::string m_error;
};

} // namespace qm::ctpnet
