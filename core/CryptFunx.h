#pragma once
// Digest routines. Pure functions, any thread.
#include <string>

class TStream;

// MD5 of the stream's bytes from its current position to its end, as 32 upper-case
// hexadecimal digits. The caller positions the stream.
std::string GetStreamMD5(TStream& stream);
