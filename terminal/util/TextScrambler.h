// Reversible character substitution that keeps texts out of plain sight (not encryption).
// Characters below 32 are kept, so a scrambled text keeps its length, zero and line ends.
#pragma once

// Scrambles a zero-terminated text in place. A null text does nothing.
void ScrambleText(char* text);

// The inverse table (256 entries), built once on first use.
const unsigned char* GetUnscrambleTable();

// Undoes ScrambleText in place with the table of GetUnscrambleTable. A null text does nothing.
void UnscrambleText(const unsigned char* table, char* text);
