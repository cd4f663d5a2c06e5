/*
 * Runs of two ranks that the example programs' hang guard must tell
 * apart: "deadlock", where both wait to receive from each other for ever;
 * "exchange", where each sends a small message to the other before it
 * receives theirs, which ends only while the library buffers the sends;
 * "pingpong SECONDS", which trades messages for that long; "compute
 * SECONDS", where rank 0 works that long outside MPI while rank 1 waits
 * for its result; and, as one process without MPI, "work SECONDS", which
 * works that long.
 */
#include <mpi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now(void)
{
    struct timespec at;
    clock_gettime(CLOCK_MONOTONIC, &at);
    return at.tv_sec + at.tv_nsec / 1e9;
}

int main(int argc, char **argv)
{
    int rank, value = 0;
    if (argc > 2 && strcmp(argv[1], "work") == 0) {
        const double end = now() + atof(argv[2]);
        volatile unsigned long spins = 0;
        while (now() < end)
            ++spins;
        return 0;
    }
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    const int other = 1 - rank;
    const double seconds = argc > 2 ? atof(argv[2]) : 0.0;
    const double start = MPI_Wtime();
    if (argc > 1 && strcmp(argv[1], "deadlock") == 0) {
        MPI_Recv(&value, 1, MPI_INT, other, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    } else if (argc > 1 && strcmp(argv[1], "exchange") == 0) {
        MPI_Send(&rank, 1, MPI_INT, other, 0, MPI_COMM_WORLD);
        MPI_Recv(&value, 1, MPI_INT, other, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    } else if (argc > 1 && strcmp(argv[1], "pingpong") == 0) {
        for (int done = 0; !done;) {
            if (rank == 0) {
                done = MPI_Wtime() - start > seconds;
                MPI_Send(&done, 1, MPI_INT, other, 0, MPI_COMM_WORLD);
            } else {
                MPI_Recv(&done, 1, MPI_INT, other, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
            }
        }
    } else if (argc > 1 && strcmp(argv[1], "compute") == 0) {
        if (rank == 0) {
            volatile unsigned long spins = 0;
            while (MPI_Wtime() - start < seconds)
                ++spins;
            value = (int)(spins & 1);
            MPI_Send(&value, 1, MPI_INT, other, 0, MPI_COMM_WORLD);
        } else {
            MPI_Recv(&value, 1, MPI_INT, other, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        }
    } else {
        fprintf(stderr, "usage: guard_cases deadlock|exchange|pingpong SECONDS|compute SECONDS\n");
        MPI_Abort(MPI_COMM_WORLD, 2);
    }
    MPI_Finalize();
    return 0;
}
