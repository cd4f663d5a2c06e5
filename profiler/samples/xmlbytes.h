#pragma once

// The characters of markup as the profiler's writers write it, read as
// UTF-8 bytes by the readers that take it straight from the bytes.
namespace xmlbytes {

inline bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Names as the writers write them: ASCII, no prefix.
inline bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

inline bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

} // namespace xmlbytes
