// Hands short-lived data from any thread to the GUI thread: the giver puts a copy of its bytes,
// posts the returned id, and the receiver gets the bytes by id and removes the entry. Entries
// nobody removes are dropped at the first put 60 seconds or more after they were put (or when
// the wall clock has gone back behind them). One process-wide store; every call is serialised.
#pragma once
#include <cstdint>
#include <string>

// Empties the store; the next id is 1. Called once before other threads exist.
void InitShareDataStore();
// Frees every entry. Called once at exit.
void ReleaseShareDataStore();

// Stores a copy of length bytes of data (none when data is null or length <= 0) with the name
// (empty when null) and value; outId receives the new id. Always true.
bool PutShareData(const char* name, const void* data, int32_t& outId, int32_t length, int32_t value);
// Copies the entry out without removing it; each output may be null. False when the id is absent,
// or when a buffer is given and the entry's data is longer than capacity (nothing copied then).
bool GetShareData(int32_t id, std::string* outName, void* buffer, int32_t* outLength, int32_t capacity,
                  int32_t* outValue);
// True when the entry existed and was removed.
bool RemoveShareData(int32_t id);
