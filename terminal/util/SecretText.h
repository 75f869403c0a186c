// Handling of passwords and other secrets held in memory.
#pragma once
#include <cstddef>
#include <string>

// True when both texts are equal. The time taken depends only on the lengths, never on
// where the texts differ.
bool SecretEquals(const std::string& a, const std::string& b);

// Overwrites the bytes with zeros in a way the compiler keeps.
void WipeBytes(void* data, size_t size);

// Overwrites the whole buffer of the text with zeros, then empties it.
void WipeString(std::string& text);
