/*
 * interrupts.c: polls a set of counters in a busy loop, as a program that
 * waits on a device does. The sampler's custom metric counts the
 * interrupts the node takes meanwhile.
 * Built with: gcc -O2 -g -o interrupts interrupts.c
 * Run with:   ./interrupts [rounds]
 */
#include <stdio.h>
#include <stdlib.h>

#define COUNTERS 64
#define ROUNDS 33000000 /* about a second */

static volatile unsigned long counters[COUNTERS];
static unsigned long poll(int rounds);

int main(int argc, char **argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : ROUNDS;
    unsigned long seen = poll(rounds);
    printf("%lu changes seen in %d rounds\n", seen, rounds);
    return 0;
}

/*
 * Reads every counter again and again and counts the changes; the
 * counters stand for a device's registers, which another agent sets, so
 * every read goes to memory.
 */
static unsigned long poll(int rounds)
{
    unsigned long last[COUNTERS] = {0};
    unsigned long changes = 0;
    int round, i;
    for (round = 0; round < rounds; round++) {
        for (i = 0; i < COUNTERS; i++) {
            unsigned long now = counters[i];
            if (now != last[i]) {
                changes++;
                last[i] = now;
            }
        }
        counters[round % COUNTERS] += 1;
    }
    return changes;
}
