/* Records of the four name scanners: "<line>\n<name>\n" per name. */
#ifndef STRIX_SCANNERS_NAMERECORD_H
#define STRIX_SCANNERS_NAMERECORD_H

#include <stddef.h>

extern int lineno;

/* Writes the record of a name exactly as written. */
void report_name(const char *text, size_t length);
/* Writes the base object of a member chain: the text before the first
 * separator, at most 255 characters; nothing when there is no separator.
 * `separators` are tried in turn, the first one found in the text wins. */
void extractVar(const char *text, size_t length, const char *separators);
/* A chain: its base object, then the whole chain. */
void report_chain(const char *text, size_t length, const char *separators);
/* A chain followed by "(": a call reports only its base object. */
void report_call(const char *text, size_t length, const char *separators);

#endif
