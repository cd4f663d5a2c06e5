#pragma once

// NULL-terminated arrays of C strings, all allocated with malloc.

// A malloc()ed copy, or null for null.
char *m_strdup(const char *text);
// Frees each string and then the array; null does nothing.
void m_strfreev(char **array);
// The parts of text between occurrences of delimiter (local 8-bit), empty
// parts kept; null for a null text, one empty part for an empty text. A null
// or empty delimiter splits between all characters. Free with m_strfreev.
char **m_strsplit(const char *text, const char *delimiter);
