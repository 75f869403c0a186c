// The framed TCP packet: a 52-byte header (magic, payload length, command), the payload and a
// 4-byte tail; every integer is 32-bit little-endian.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace qmupd {

constexpr uint32_t kPacketMagic = 0x7CAB5CAA;
constexpr uint32_t kPacketTail = 0xBA55CA81;
constexpr int32_t kPacketHeadSize = 52;
constexpr int32_t kPacketExtraSize = 56; // head and tail

constexpr uint32_t UPDATE_CMD_REQUEST = 0x7FFF0101;
constexpr uint32_t UPDATE_CMD_FILE = 0x7FFF0102;
constexpr uint32_t UPDATE_CMD_FAILURE = 0x7FFF0103;

// Writes a whole frame of `cmd` with the payload into out (payloadLen + 56 bytes). Bytes 12 to 15
// and 48 to 51 are left as out holds them.
void WritePacket(char* out, uint32_t cmd, const void* payload, int32_t payloadLen);
// The frame as a string (zeroed reserved bytes); for servers and tests.
std::string MakePacket(uint32_t cmd, const std::string& payload);

uint32_t PacketCommand(const char* frame);
int32_t PacketLength(const char* frame);

// A whole frame starts at data: true with its size.
bool IsCompletePacket(const char* data, int32_t count, int32_t* frameSize);
// The bytes seen so far cannot begin a frame.
bool IsBadPacketStart(const char* data, int32_t count);

// Handles the frames at the start of data (garbage skipped byte by byte) while keepGoing holds;
// onFrame gets the frame and its payload length. Returns the bytes consumed.
int32_t ConsumePackets(const char* data, int32_t count, const std::function<bool()>& keepGoing,
                       const std::function<void(const char* frame, int32_t payloadLen)>& onFrame);

} // namespace qmupd
