/* The nesting stack the three block scanners share: which statements are
 * open at the current line, and the record each line end writes. */
#ifndef STRIX_SCANNERS_BLOCKSTACK_H
#define STRIX_SCANNERS_BLOCKSTACK_H

#define BLOCKSTACK_DEPTH 255

extern int lineno;

/* Writes "<line>[,<start>]..." for the statements open now. */
void print_control(void);
/* Opens a statement on the current line; beyond 255 it is ignored. */
void push_statement(void);
/* Closes every statement on top of the stack that has no open brace. */
void pop_statements(void);
/* Closes the innermost statement. */
void pop_statement(void);
/* Closes the innermost statement and opens one on the current line. */
void replace_statement(void);
void push_brace(void);
void pop_brace(void);
/* A "}" closing the braces of a statement also closes it and the
 * brace-less statements around it. */
void close_brace(void);
/* True while the innermost statement has no brace of its own yet. */
int in_statement(void);

#endif
