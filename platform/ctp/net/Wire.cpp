/*
 * Turns messages into length-prefixed frames and cuts them back out of a received byte stream.
 * Encoding appends the head, then the record, then the response information. The reader gathers
 * bytes in m_buf, with m_pos marking the first byte not yet taken; Feed adds bytes and Next takes
 * frames. Both check the waiting head, so a malformed one is caught before its body arrives, and a
 * broken reader stays broken.
 */
#include "platform/ctp/net/Wire.h"

#include <cstring>

namespace qm::ctpnet {

void EncodeFrame(std::string& out, uint32_t kind, int32_t requestId, bool last,
                 const void* record, size_t recordSize, const void* rspInfo)
{
    FrameHead head{};
    // A null part counts as zero whatever recordSize says; a 100-byte record with response
    // information gives 100 + 88 = 188.
    head.bodyLen = static_cast<uint32_t>((record ? recordSize : 0) + (rspInfo ? kRspInfoSize : 0));
    head.kind = kind;
    head.requestId = requestId;
    head.last = last ? 1 : 0;
    head.hasRecord = record ? 1 : 0;
    head.hasRspInfo = rspInfo ? 1 : 0;
    head.magic = kFrameMagic;
    out.append(reinterpret_cast<const char*>(&head), sizeof head);
    if (record)
        out.append(static_cast<const char*>(record), recordSize);
    if (rspInfo)
        out.append(static_cast<const char*>(rspInfo), kRspInfoSize);
}

FrameReader::State FrameReader::Feed(const void* data, size_t size)
{
    if (m_state != State::Ok)
        return m_state;
    // Taken bytes are dropped cheaply when nothing is left, otherwise only past 65536 of them, so
    // the rest is not shifted for each frame.
    if (m_pos > 0 && m_pos == m_buf.size()) {
        m_buf.clear();
        m_pos = 0;
    } else if (m_pos > 65536) {
        m_buf.erase(0, m_pos);
        m_pos = 0;
    }
    m_buf.append(static_cast<const char*>(data), size);
    CheckHead();
    return m_state;
}

bool FrameReader::CheckHead()
{
    if (m_state != State::Ok)
        return false;
    // Too few bytes for a head is no error, so true here does not promise a frame.
    if (m_buf.size() - m_pos < sizeof(FrameHead))
        return true;
    FrameHead head;
    std::memcpy(&head, m_buf.data() + m_pos, sizeof head);
    const char* bad = nullptr;
    if (head.magic != kFrameMagic)
        bad = "bad frame magic";
    else if (head.bodyLen > kMaxBody)
        bad = "frame too long";
    else if (head.last > 1 || head.hasRecord > 1 || head.hasRspInfo > 1)
        bad = "bad frame flags";
    else if (head.hasRspInfo && head.bodyLen < kRspInfoSize)
        bad = "frame shorter than its response information";
    else if (!head.hasRecord && head.bodyLen != (head.hasRspInfo ? kRspInfoSize : 0))
        bad = "frame length does not match its parts";
    if (bad) {
        m_state = State::Broken;
        m_error = bad;
        return false;
    }
    return true;
}

bool FrameReader::Next(Frame& frame)
{
    if (m_state != State::Ok || !CheckHead())
        return false;
    if (m_buf.size() - m_pos < sizeof(FrameHead))
        return false;
    FrameHead head;
    std::memcpy(&head, m_buf.data() + m_pos, sizeof head);
    // m_pos stays put, so a later call retries the same frame.
    if (m_buf.size() - m_pos - sizeof head < head.bodyLen)
        return false;
    const char* body = m_buf.data() + m_pos + sizeof head;
    frame.kind = head.kind;
    frame.requestId = head.requestId;
    frame.last = head.last != 0;
    frame.hasRecord = head.hasRecord != 0;
    frame.hasRspInfo = head.hasRspInfo != 0;
    frame.body.assign(body, body + head.bodyLen);
    m_pos += sizeof head + head.bodyLen;
    // Checks the following head now, so GetState may already say Broken although this frame is
    // good and is returned.
    CheckHead();
    return true;
}

} // namespace qm::ctpnet
