/* hello.c: every process greets the root, which prints the greetings in
 * rank order. The example the debugger's documentation pictures show.
 * Built with: mpicc -O0 -g -o hello hello.c
 * Run with:   mpirun -n 4 ./hello */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <mpi.h>

#define MESSAGE_LENGTH 100
#define TABLE_SIZE 12
#define BIG_ARRAY_SIZE 100000

struct table_entry {
    int rank;
    double value;
    char name[16];
};

struct test_t {
    int one;
    double two;
    char three[8];
};

static int beingWatched;
static int bigArray[BIG_ARRAY_SIZE];
static struct table_entry tables[TABLE_SIZE];

/* Every table entry knows the rank that filled it. */
static void fill_tables(int my_rank)
{
    int i;
    for (i = 0; i < TABLE_SIZE; i++) {
        tables[i].rank = my_rank;
        tables[i].value = my_rank * 1.5 + i;
        snprintf(tables[i].name, sizeof(tables[i].name), "entry %d", i);
    }
}

/* A large array, for the array viewer. */
static void fill_big_array(void)
{
    int i;
    for (i = 0; i < BIG_ARRAY_SIZE; i++)
        bigArray[i] = 80000 + i;
}

/* An array on the heap, shown through a pointer. */
static int *make_dynamic_array(int length)
{
    int *array = malloc(length * sizeof(int));
    int i;
    if (!array)
        return NULL;
    for (i = 0; i < length; i++)
        array[i] = i * i;
    return array;
}

/* A variable to set a watchpoint on. */
static void watch_me(void)
{
    beingWatched = 1;
    beingWatched = 0;
}

/* A small loop to step through. */
static int sum_to(int n)
{
    int total = 0;
    int i;
    for (i = 1; i <= n; i++)
        total += i;
    return total;
}

/* A structure passed by pointer, described on standard error. */
static void describe(const struct test_t *test)
{
    fprintf(stderr, "test: %d %g %s\n", test->one, test->two, test->three);
}

/* Ends MPI however main returns. */
static void finish(void)
{
    MPI_Finalize();
}

/* The tables, for a run with output. */
void print_tables(void)
{
    int i;
    for (i = 0; i < TABLE_SIZE; i++)
        printf("%d %g %s\n", tables[i].rank, tables[i].value, tables[i].name);
}

/*
 * The root (rank 0) receives and prints, the other ranks send: in the
 * pictures the root stops at the print, the others at the send.
 */
int main(int argc, char **argv)
{
    int my_rank;
    int p;
    int source;
    int dest;
    int tag = 50;
    int i = 0;
    int x = 10000;
    int y = 12;
    char message[MESSAGE_LENGTH];
    MPI_Status status;
    int *dynamicArray;
    struct test_t test;
    struct test_t *t2;

    MPI_Init(&argc, &argv);
    atexit(finish);
    MPI_Comm_rank(MPI_COMM_WORLD, &my_rank);
    MPI_Comm_size(MPI_COMM_WORLD, &p);

    fill_tables(my_rank);
    fill_big_array();
    dynamicArray = make_dynamic_array(TABLE_SIZE);
    test.one = 1;
    test.two = 2.0;
    strcpy(test.three, "three");
    t2 = &test;
    watch_me();
    describe(t2);
    i = sum_to(x + y) > 0;
    free(dynamicArray);
    dynamicArray = NULL;
    message[0] = '\0';
    dest = 0;
    source = 32767;
    if (my_rank != 0) {
        /* Every process but the root sends its greeting. */
        sprintf(message, "Greetings from process %d!", my_rank);
        MPI_Send(message, strlen(message) + 1, MPI_CHAR, dest, tag, MPI_COMM_WORLD);
    } else {
        for (source = 1; source < p; source++)
            if (MPI_Recv(message, MESSAGE_LENGTH, MPI_CHAR, source, tag, MPI_COMM_WORLD,
                         &status) == MPI_SUCCESS)
                /* The root prints the greetings in rank order, one line
                   for each rank. */
                printf("%s\n", message);
    }
}
