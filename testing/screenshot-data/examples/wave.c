/*
 * wave.c: a vibrating string, split between the ranks. Every step each
 * rank sends its end points to its neighbours, takes theirs, and moves
 * its part of the string on by the wave equation.
 * Built with: mpicc -O2 -g -o wave wave.c -lm
 * Run with:   mpirun -n 4 ./wave
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <mpi.h>

#define POINTS 2000000
#define STEPS 500
#define PI 3.14159265358979323846

static void compute(double *previous, double *current, double *next, int points,
                    int rank, int nprocs);

int main(int argc, char **argv)
{
    int rank, nprocs, step, i;
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &nprocs);

    /* Each rank's part, with a ghost point at each end. */
    int points = POINTS / nprocs;
    double *previous = calloc(points + 2, sizeof(double));
    double *current = calloc(points + 2, sizeof(double));
    double *next = calloc(points + 2, sizeof(double));
    for (i = 1; i <= points; i++) {
        double x = (double)(rank * points + i) / POINTS;
        current[i] = sin(PI * x);
        previous[i] = current[i];
    }

    double start = MPI_Wtime();
    for (step = 0; step < STEPS; step++) {
        compute(previous, current, next, points, rank, nprocs);
        double *spare = previous;
        previous = current;
        current = next;
        next = spare;
    }
    if (rank == 0)
        printf("%d steps of %d points in %.2f s\n", STEPS, POINTS, MPI_Wtime() - start);

    free(previous);
    free(current);
    free(next);
    MPI_Finalize();
    return 0;
}

/*
 * One step of the wave equation over this rank's part. The ghost points
 * come from the neighbours: first every rank sends its left end to the
 * rank on its left, then its right end to the right; the ends of the
 * string stay still.
 */
static void compute(double *previous, double *current, double *next, int points,
                    int rank, int nprocs)
{
    const double c2 = 0.25; /* (c dt / dx) squared, below 1 for stability */
    int left = rank > 0 ? rank - 1 : -1;
    int right = rank < nprocs - 1 ? rank + 1 : -1;
    int i;

    if (left >= 0)
        MPI_Sendrecv(&current[1], 1, MPI_DOUBLE, left, 0, &current[0], 1, MPI_DOUBLE, left, 1,
                     MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    else
        current[0] = 0.0;
    if (right >= 0) {
        MPI_Recv(&current[points + 1], 1, MPI_DOUBLE, right, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        MPI_Send(&current[points], 1, MPI_DOUBLE, right, 1, MPI_COMM_WORLD);
    } else
        current[points + 1] = 0.0;
    for (i = 1; i <= points; i++)
        next[i] = 2.0 * current[i] - previous[i]
                  + c2 * (current[i - 1] - 2.0 * current[i] + current[i + 1]);
}
