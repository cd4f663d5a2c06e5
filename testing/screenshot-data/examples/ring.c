/*
 * ring.c: a token passed round a ring of ranks, each rank adding to it
 * before it sends it on: the neighbour-only traffic of the communication
 * matrix pictures. A ring of one rank has nothing to pass.
 * Built with: mpicc -O2 -g -o ring ring.c
 * Run with:   mpirun -n 64 ./ring
 */
#include <stdio.h>
#include <mpi.h>

#define LAPS 1000
#define TOKEN 1024

static void pass(double *token, int rank, int nprocs);

int main(int argc, char **argv)
{
    static double token[TOKEN];
    int rank, nprocs, lap;
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &nprocs);
    for (lap = 0; nprocs > 1 && lap < LAPS; lap++)
        pass(token, rank, nprocs);
    if (rank == 0)
        printf("after %d laps: %g\n", LAPS, token[0]);
    MPI_Finalize();
    return 0;
}

/* Rank 0 starts each lap; every other rank waits for the token first. */
static void pass(double *token, int rank, int nprocs)
{
    int next = (rank + 1) % nprocs, previous = (rank + nprocs - 1) % nprocs, i;
    if (rank != 0)
        MPI_Recv(token, TOKEN, MPI_DOUBLE, previous, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    for (i = 0; i < TOKEN; i++)
        token[i] += rank;
    MPI_Send(token, TOKEN, MPI_DOUBLE, next, 0, MPI_COMM_WORLD);
    if (rank == 0)
        MPI_Recv(token, TOKEN, MPI_DOUBLE, previous, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
}
