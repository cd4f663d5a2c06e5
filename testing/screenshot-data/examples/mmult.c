/*
 * mmult.c: C = A B for square matrices, the rows of A and C shared out
 * among the ranks. Rank 0 makes A and B, sends each rank its rows of A,
 * broadcasts B and gathers the rows of C back; each rank multiplies its rows.
 *
 * Built with:      mpicc -Ofast -g -o mmult_c mmult.c
 * Optimised build: mpicc -Ofast -DROWS=4 -g -o mmult_c mmult.c
 * Run with:        mpirun -n 4 ./mmult_c [size]
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <mpi.h>

#define DEFAULT_SIZE 2048

/*
 * Fills a matrix of n x n with values that follow from their place, so
 * that every run multiplies the same matrices and the checksums of runs
 * with other numbers of ranks, or of other builds, can be compared.
 */
static void fill_matrix(double *m, int n, double scale)
{
    int i;
    for (i = 0; i < n * n; i++)
        m[i] = scale * ((i % n) - (i / n)) / n;
}

/* The sum of all entries, to compare runs. */
static double checksum(const double *m, int n)
{
    double sum = 0.0;
    int i;
    for (i = 0; i < n * n; i++)
        sum += m[i];
    return sum;
}

static void *allocate(size_t bytes)
{
    void *p = malloc(bytes);
    if (!p) {
        fprintf(stderr, "out of memory\n");
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
    return p;
}

/*
 * C = A B for `rows` rows of A and C, ROWS rows at a time, summed in
 * `row` (ROWS rows of n doubles): for every k, row k of B times entry
 * (i, k) of A is added to them, so the inner loop runs along rows of B,
 * which lie next to each other in memory. The finished rows go to C.
 *
 * One row at a time, as the "Built with" line builds it, every row reads
 * all of B from memory (line 75): vectorised by -Ofast, the loop waits on
 * it. With -DROWS=4 each entry of B read serves four rows (line 73).
 */
#ifndef ROWS
#define ROWS 1
#elif ROWS != 4
#error "ROWS is 1 or 4"
#endif
/* Entry x of B times entry (i + r, k) of A, added to row r of `row`. */
#define ADD(r, x) (row[(r) * n + j] += a[(i + (r)) * n + k] * (x))
static void mmult(int rows, int n, const double *a, const double *b, double *c,
                  double *row)
{
    int i, j, k;
    for (i = 0; i < rows; i += ROWS) {
        memset(row, 0, (size_t)ROWS * n * sizeof(double));
        for (k = 0; k < n; k++) {
            for (j = 0; ROWS == 4 && j < n; j++) { const double x = b[k * n + j]; ADD(0, x), ADD(1, x), ADD(2, x), ADD(3, x); }
            for (j = 0; ROWS == 1 && j < n; j++)
                row[j] += a[i * n + k] * b[k * n + j];
        }
        /* The finished rows, in one copy: C is written once, after the
           rows are summed, rather than read and written for every k, and
           the rows of C never share a cache line while they are summed. */
        memcpy(&c[i * n], row, (size_t)ROWS * n * sizeof(double));
    }
}

int main(int argc, char **argv)
{
    int rank, nprocs, p;
    double *a = NULL, *c = NULL;
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &nprocs);
    const int n = argc > 1 ? atoi(argv[1]) : DEFAULT_SIZE;
    if (n <= 0 || n % (nprocs * ROWS))
        MPI_Abort(MPI_COMM_WORLD, 2); /* a multiple of the ranks (times the rows summed at once) */
    const int rows = n / nprocs;
    double *b = allocate((size_t)n * n * sizeof(double)), *row = allocate((size_t)ROWS * n * sizeof(double));
    double *mine = allocate((size_t)rows * n * sizeof(double)),
           *result = allocate((size_t)rows * n * sizeof(double));
    double start = MPI_Wtime();
    if (rank == 0) {
        a = allocate((size_t)n * n * sizeof(double));
        c = allocate((size_t)n * n * sizeof(double));
        fill_matrix(a, n, 1.0);
        fill_matrix(b, n, 2.0);
        for (p = 1; p < nprocs; p++)
            MPI_Send(&a[(size_t)p * rows * n], rows * n, MPI_DOUBLE, p, 0, MPI_COMM_WORLD);
    } else {
        MPI_Recv(mine, rows * n, MPI_DOUBLE, 0, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    }
    MPI_Bcast(b, n * n, MPI_DOUBLE, 0, MPI_COMM_WORLD);
    mmult(rows, n, rank == 0 ? a : mine, b, result, row);

    if (rank == 0) {
        memcpy(c, result, (size_t)rows * n * sizeof(double));
        for (p = 1; p < nprocs; p++)
            MPI_Recv(&c[(size_t)p * rows * n], rows * n, MPI_DOUBLE, p, 1, MPI_COMM_WORLD,
                     MPI_STATUS_IGNORE);
        printf("%d x %d in %.2f s, checksum %.6e\n", n, n, MPI_Wtime() - start,
               checksum(c, n));
    } else {
        MPI_Send(result, rows * n, MPI_DOUBLE, 0, 1, MPI_COMM_WORLD);
    }
    free(a);
    free(b);
    free(c);
    free(mine);
    free(result);
    free(row);
    MPI_Finalize();
    return 0;
}
