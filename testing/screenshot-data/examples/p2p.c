/*
 * p2p.c: every rank sends a block to every other rank and receives one
 * from each, all at once, for a number of rounds: the all-to-all traffic
 * of the communication matrix pictures.
 * Built with: mpicc -O2 -g -o p2p p2p.c
 * Run with:   mpirun -n 16 ./p2p
 */
#include <stdio.h>
#include <stdlib.h>
#include <mpi.h>

#define BLOCK 4096
#define ROUNDS 100

static void exchange(double *out, double *in, int rank, int nprocs, int round);

int main(int argc, char **argv)
{
    int rank, nprocs, round;
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &nprocs);
    double *out = malloc((size_t)nprocs * BLOCK * sizeof(double));
    double *in = malloc((size_t)nprocs * BLOCK * sizeof(double));
    double start = MPI_Wtime();
    for (round = 0; round < ROUNDS; round++)
        exchange(out, in, rank, nprocs, round);
    if (rank == 0)
        printf("%d rounds in %.2f s\n", ROUNDS, MPI_Wtime() - start);
    free(out);
    free(in);
    MPI_Finalize();
    return 0;
}

/* One round: a block out to every other rank and one in from each. */
static void exchange(double *out, double *in, int rank, int nprocs, int round)
{
    MPI_Request *requests = malloc(2 * (size_t)nprocs * sizeof(MPI_Request));
    int peer, count = 0, i;
    for (i = 0; i < nprocs * BLOCK; i++)
        out[i] = rank + round + i % BLOCK;
    for (peer = 0; peer < nprocs; peer++) {
        if (peer == rank)
            continue;
        MPI_Irecv(&in[peer * BLOCK], BLOCK, MPI_DOUBLE, peer, round, MPI_COMM_WORLD,
                  &requests[count++]);
        MPI_Isend(&out[peer * BLOCK], BLOCK, MPI_DOUBLE, peer, round, MPI_COMM_WORLD,
                  &requests[count++]);
    }
    MPI_Waitall(count, requests, MPI_STATUSES_IGNORE);
    free(requests);
}
