/*
 * io.c: writes a file of records, 2048 blocks of 1 MiB unless told, or reads
 * one back and checks it, a block at a time: "io write|read FILE [blocks]".
 * Built with: gcc -O2 -g -o io io.c
 * Run with:   ./io write records [blocks]; ./io read records [blocks]
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define BLOCK (1 << 20)
#define BLOCKS 2048

/* A block's contents follow from its number, so a reader can check it. */
static void fill(unsigned char *block, long number)
{
    long i;
    for (i = 0; i < BLOCK; i++)
        block[i] = (unsigned char)(number * 31 + i);
}

int main(int argc, char **argv)
{
    static unsigned char block[BLOCK], expected[BLOCK];
    long number, bad = 0, blocks = argc == 4 ? atol(argv[3]) : BLOCKS;
    if (argc < 3 || argc > 4 || blocks < 1 || (strcmp(argv[1], "read") && strcmp(argv[1], "write"))) {
        fprintf(stderr, "usage: io read|write FILE [blocks]\n");
        return 2;
    }
    const int writing = !strcmp(argv[1], "write");
    FILE *file = fopen(argv[2], writing ? "wb" : "rb");
    if (!file) {
        perror(argv[2]);
        return 1;
    }
    for (number = 0; number < blocks; number++) {
        if (writing) {
            fill(block, number);
            if (fwrite(block, 1, BLOCK, file) != BLOCK)
                break;
            continue;
        }
        if (fread(block, 1, BLOCK, file) != BLOCK)
            break;
        fill(expected, number);
        bad += memcmp(block, expected, BLOCK) != 0;
    }
    fclose(file);
    printf("%ld blocks %s, %ld bad\n", number, writing ? "written" : "read", bad);
    /* A file that ends early, or a disk that fills, is a failure too. */
    return bad != 0 || number != blocks;
}
