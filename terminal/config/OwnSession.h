// The CTP sessions this terminal opened for the current user on the current trading day, kept
// across restarts of the same day in "userdata/<user>.ses" beside the program. An order whose
// (FrontID, SessionID) is among them was entered from this terminal.
//
// File: 16 bytes of trading day (at most 15 characters, zero-filled), then the session keys,
// int64 little-endian each, ascending.
#pragma once
#include <cstdint>
#include <string>

// FrontID * 2^32 + SessionID in signed 64-bit arithmetic.
int64_t OwnSessionKey(int32_t frontId, int32_t sessionId);
// The file name form of a user id: letters, digits, '_' and '-' as they are, every other byte
// as '%' and two hex digits, so that no id names a path outside "userdata".
std::string SessionFileNameOf(const std::string& userId);
// The session file of the current user.
std::string OwnSessionFilePath();

// Sets the user and trading day, empties the keys and reads that user's file.
void SetOwnSessionUser(const std::string& userId, const std::string& tradingDay);
// Adds the session (once) and writes the file.
void AddOwnSession(int32_t frontId, int32_t sessionId);
bool IsOwnSession(int32_t frontId, int32_t sessionId);
// Adds the keys of the user's file when it is of the current trading day (a trailing partial
// key is ignored). False when the file cannot be opened.
bool LoadOwnSessionFile();
// Writes the day and every key, creating "userdata" when needed. False when it cannot be written.
bool SaveOwnSessionFile();
