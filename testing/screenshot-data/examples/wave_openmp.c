/*
 * wave_openmp.c: a vibrating string, split between the MPI ranks, each
 * rank's part moved on by the wave equation in OpenMP threads. Every step
 * each rank trades its end points with its neighbours and then updates
 * its points in parallel.
 *
 * Built with: mpicc -fopenmp -O3 -g -fopt-info-vec-optimized-missed -o wave_openmp wave_openmp.c -lm
 * Run with:   OMP_NUM_THREADS=2 mpirun -n 3 ./wave_openmp [points] [steps]
 */
#include <math.h>
#include <omp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <mpi.h>

#define DEFAULT_POINTS 4000000
#define DEFAULT_STEPS 400
#define REPORT_EVERY 100
#define PI 3.14159265358979323846

/* One rank's part of the string, with a ghost point at each end. */
struct line {
    int npoints;     /* the points this rank holds */
    int first;       /* the index of its first point in the whole string */
    double *previous;
    double *current;
    double *next;
};

/* The rank's part of the string, still and flat. */
static int init_line(struct line *line, int total, int rank, int nprocs)
{
    int share = total / nprocs;
    int rest = total % nprocs;
    line->npoints = share + (rank < rest ? 1 : 0);
    line->first = rank * share + (rank < rest ? rank : rest);
    line->previous = calloc(line->npoints + 2, sizeof(double));
    line->current = calloc(line->npoints + 2, sizeof(double));
    line->next = calloc(line->npoints + 2, sizeof(double));
    return line->previous && line->current && line->next;
}

static void free_line(struct line *line)
{
    free(line->previous);
    free(line->current);
    free(line->next);
}

/* The energy the scheme keeps, over this rank's points and their edges. */
static double energy(const struct line *line)
{
    const double *now = line->current, *before = line->previous;
    double sum = 0.0;
#pragma omp parallel for reduction(+ : sum)
    for (int i = line->first ? 1 : 0; i <= line->npoints; i++) {
        double speed = now[i] - before[i];
        double stretch = (now[i + 1] - now[i]) * (before[i + 1] - before[i]);
        sum += speed * speed + 0.25 * stretch;
    }
    return sum;
}

/* The new time step becomes the current one. */
static void rotate(struct line *line)
{
    double *spare = line->previous;
    line->previous = line->current;
    line->current = line->next;
    line->next = spare;
}

static void usage(const char *program)
{
    fprintf(stderr, "usage: %s [points] [steps]\n", program);
}

/* A positive number from the command line, or the default. */
static int argument(int argc, char **argv, int at, int fallback)
{
    if (argc <= at)
        return fallback;
    int value = atoi(argv[at]);
    if (value <= 0) {
        usage(argv[0]);
        MPI_Abort(MPI_COMM_WORLD, 2);
    }
    return value;
}

static void update(struct line *line, int rank, int nprocs);
static void trade_ends(struct line *line, int rank, int nprocs);
/*
 * Sets the string moving from a sine shape, then runs the steps; every
 * REPORT_EVERY steps rank 0 prints the total energy, which should stay
 * the same while the wave runs up and down the string.
 */
int main(int argc, char **argv)
{
    int provided, rank, nprocs, step, i;
    struct line line;

    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &nprocs);
    if (provided < MPI_THREAD_FUNNELED && rank == 0)
        fprintf(stderr, "warning: the MPI library does not support threads\n");

    const int total = argument(argc, argv, 1, DEFAULT_POINTS);
    const int steps = argument(argc, argv, 2, DEFAULT_STEPS);
    if (rank == 0)
        printf("%d points, %d steps, %d ranks of %d threads\n", total, steps, nprocs,
               omp_get_max_threads());
    if (total < 2 * nprocs) {
        if (rank == 0)
            fprintf(stderr, "%d points are too few for %d ranks\n", total, nprocs);
        MPI_Abort(MPI_COMM_WORLD, 2);
    }

    memset(&line, 0, sizeof line);
    if (!init_line(&line, total, rank, nprocs))
        MPI_Abort(MPI_COMM_WORLD, 1);
    /* A sine of the string's length with a third of its overtone. */
    for (i = 1; i <= line.npoints; i++) {
        double x = (double)(line.first + i - 1) / (total - 1);
        line.current[i] = sin(PI * x) + 0.25 * sin(3.0 * PI * x);
    }
    /* Let go at rest: the step before is the same shape. */
    memcpy(line.previous, line.current, (line.npoints + 2) * sizeof(double));

    /*
     * The scheme is the usual one of second order in time and space:
     *
     *   next = 2 current - previous + c2 (left - 2 current + right)
     *
     * with c2 = (c dt / dx) squared. It is stable while c2 stays below 1;
     * the energy reported below then stays the same to a few digits over
     * the whole run, which makes a quick check of a change.
     */
    double start = MPI_Wtime();
    double first = 0.0;

    /*
     * The rank that holds the middle of the string follows it: the
     * displacement there swings between the largest and smallest values
     * printed at the end.
     */
    const int middle = total / 2;
    const int probe = middle >= line.first && middle < line.first + line.npoints
        ? middle - line.first + 1
        : 0;
    double lowest = probe > 0 ? line.current[probe] : 0.0;
    double highest = lowest;

    for (step = 0; step < steps; step++) {
        /* Every report the ranks first trade the end points the energy needs;
           rank 0 alone adds their energies up and prints them with the change
           since the first step and the time so far. */
        if (step % REPORT_EVERY == 0) {
            trade_ends(&line, rank, nprocs);
            double mine = energy(&line);
            double all = 0.0;
            MPI_Reduce(&mine, &all, 1, MPI_DOUBLE, MPI_SUM, 0, MPI_COMM_WORLD);
            if (rank == 0) {
                if (step == 0)
                    first = all;
                printf("step %5d  energy %.6e  (%+.2e)  %.2f s\n", step, all,
                       first > 0.0 ? (all - first) / first : 0.0, MPI_Wtime() - start);
            }
        }
        /* The probe sees every step before the string moves on: the
           first value it sees is the starting shape. */
        if (probe > 0) {
            if (line.current[probe] < lowest)
                lowest = line.current[probe];
            if (line.current[probe] > highest)
                highest = line.current[probe];
        }
        update(&line, rank, nprocs);
        rotate(&line);
    }
    if (probe > 0)
        printf("middle of the string: from %.4f to %.4f\n", lowest, highest);
    if (rank == 0)
        printf("%d steps in %.2f s\n", steps, MPI_Wtime() - start);
    free_line(&line);
    MPI_Finalize();
    return 0;
}

/* One step over this rank's points: the neighbours' end points into the
 * ghost points first (the string's own ends stay still), then the threads
 * share the points. */
static void update(struct line *line, int rank, int nprocs)
{
    const double c2 = 0.25; /* (c dt / dx) squared, below 1 for stability */
    const int n = line->npoints;
    const double *previous = line->previous;
    double *now = line->current, *next = line->next;
    int left = rank > 0 ? rank - 1 : MPI_PROC_NULL;
    int right = rank < nprocs - 1 ? rank + 1 : MPI_PROC_NULL;
    MPI_Comm world = MPI_COMM_WORLD;
    MPI_Status *none = MPI_STATUS_IGNORE;
    MPI_Request sends[2];
    int i;
    now[0] = now[n + 1] = 0.0;
    MPI_Isend(&now[1], 1, MPI_DOUBLE, left, 0, world, &sends[0]);
    MPI_Isend(&now[n], 1, MPI_DOUBLE, right, 1, world, &sends[1]);
    MPI_Recv(&now[0], 1, MPI_DOUBLE, left, 1, world, none);
    MPI_Recv(&now[n + 1], 1, MPI_DOUBLE, right, 0, world, none);
    MPI_Waitall(2, sends, MPI_STATUSES_IGNORE);
#pragma omp parallel for schedule(static)
    for (i = 1; i <= n; i++) {
        double d2 = now[i - 1] - 2 * now[i] + now[i + 1];
        next[i] = 2.0 * now[i] - previous[i] + c2 * d2;
    }
}

/* The end points of the last two steps into the neighbours' ghost points,
 * for the energy of the edges between the ranks; the ghost points at the
 * string's own ends stay still at zero. */
static void trade_ends(struct line *line, int rank, int nprocs)
{
    double *const steps[2] = {line->previous, line->current};
    const int n = line->npoints;
    int left = rank > 0 ? rank - 1 : MPI_PROC_NULL;
    int right = rank < nprocs - 1 ? rank + 1 : MPI_PROC_NULL;
    for (int k = 0; k < 2; k++) {
        double *points = steps[k];
        points[0] = 0.0;
        points[n + 1] = 0.0;
        MPI_Sendrecv(&points[1], 1, MPI_DOUBLE, left, 2, &points[n + 1], 1, MPI_DOUBLE, right, 2,
                     MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        MPI_Sendrecv(&points[n], 1, MPI_DOUBLE, right, 3, &points[0], 1, MPI_DOUBLE, left, 3,
                     MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    }
}
