// Stand-in for OutputDebugString: the text goes to stderr as it is.
#pragma once

void OutputDebugString(const char* text);
