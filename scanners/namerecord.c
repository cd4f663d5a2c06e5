/*
 * Writes name records to standard output for text given as pointer and length. report_chain and
 * report_call both get the base object through extractVar and differ in whether the full chain
 * follows.
 */
#include "namerecord.h"

#include <stdio.h>
#include <string.h>

#define BASE_LIMIT 255

int lineno = 1;

void report_name(const char *text, size_t length)
{
    /* length bounds the text, which needs no terminating NUL. */
    printf("%d\n", lineno);
    fwrite(text, 1, length, stdout);
    putchar('\n');
}

void extractVar(const char *text, size_t length, const char *separators)
{
    /* Separator order beats position: "p->x.y" with ".-" gives "p->x", because "." is tried first. */
    for (; *separators; ++separators) {
        const char *sep = memchr(text, *separators, length);
        if (sep) {
            size_t base = (size_t)(sep - text);
            report_name(text, base < BASE_LIMIT ? base : BASE_LIMIT);
            return;
        }
    }
}

void report_chain(const char *text, size_t length, const char *separators)
{
    extractVar(text, length, separators);
    report_name(text, length);
}

void report_call(const char *text, size_t length, const char *separators)
{
    /* The match ends with blanks and "("; only the chain before them counts. */
    while (length > 0) {
        const char c = text[length - 1];
        if (c != '(' && c != ' ' && c != '\t' && c != '\r')
            break;
        --length;
    }
    extractVar(text, length, separators);
}
