#include "blockstack.h"

#include <stdio.h>

int lineno = 1;

/* braces[k] counts the "{" opened while exactly k statements were open; it is
 * never reset, so unbalanced text only skews the level it happened on. */
static int control[BLOCKSTACK_DEPTH + 1];
static int braces[BLOCKSTACK_DEPTH + 1];
static unsigned char nested;

/* Appends the decimal form of a non-negative number; deep stacks print 255
 * numbers per line, so this avoids printf's per-call cost. */
static char *append_number(char *out, int value)
{
    char digits[12];
    int n = 0;
    unsigned int v = value < 0 ? 0u : (unsigned int)value;
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    while (n)
        *out++ = digits[--n];
    return out;
}

void print_control(void)
{
    static char record[(BLOCKSTACK_DEPTH + 1) * 12 + 1];
    char *out = append_number(record, lineno);
    for (int i = 0; i < nested; ++i) {
        *out++ = ',';
        out = append_number(out, control[i]);
    }
    *out++ = '\n';
    fwrite(record, 1, (size_t)(out - record), stdout);
}

void push_statement(void)
{
    if (nested < BLOCKSTACK_DEPTH)
        control[nested++] = lineno;
}

int in_statement(void)
{
    return nested > 0 && braces[nested] == 0;
}

void pop_statements(void)
{
    while (in_statement())
        --nested;
}

void pop_statement(void)
{
    if (nested > 0)
        --nested;
}

void replace_statement(void)
{
    pop_statement();
    control[nested++] = lineno;
}

void push_brace(void)
{
    ++braces[nested];
}

void pop_brace(void)
{
    --braces[nested];
}

void close_brace(void)
{
    pop_brace();
    if (nested > 0 && braces[nested] == 0) {
        --nested;
        pop_statements();
    }
}
