/* vectorization_fixed3.c: vectorization.c with all three of its loops fixed.
 * Built with: clang -O3 -g -Rpass=loop-vectorize -Rpass-missed=loop-vectorize \
 *                 -Rpass-analysis=loop-vectorize -o vectorization_fixed3 vectorization_fixed3.c */
#include <stdio.h>
#include <stdlib.h>

#define N (1 << 24)
#define REPEATS 50

/* A sum the compiler is given leave to reorder, several additions at a time. */
static double reduce(const double *x, int n)
{
    double sum = 0.0;
#pragma clang loop vectorize(enable)
    for (int i = 0; i < n; i++)
        sum += x[i];
    return sum;
}

/* The value the entries of the last two loops are compared with. The
   last loop stores the doubled entries below it and 0 for the others, on
   every iteration, which needs no mask: each entry it passed over held
   the 0 it started with, as an entry once below the limit stays below. */
#define LIMIT 1e-7

/* The index of the last entry above the limit, taken as the largest index
   of an entry above it: a maximum, which the vectoriser takes for a
   reduction and works out several entries at a time. */
static int larger(int a, int b) { return a > b ? a : b; }

static int scan(const double *x, int n, double limit)
{
    int last = -1;
    /* The entries lie in order, so that the index of the last one above
     * the limit is the largest of them; an entry below it gives -1, which
     * leaves the maximum as it is.
     */
    for (int i = 0; i < n; i++)
        last = larger(last, x[i] > limit ? i : -1);
    return last;
}

static void copy(double *a, const double *b, int n, double limit)
{
    for (int i = 0; i < n; i++) /* a store on every iteration */
        a[i] = b[i] < limit ? 2.0 * b[i] : 0.0;
}

int main(void)
{
    double *x = malloc(N * sizeof(double)), *y = calloc(N, sizeof(double)), total = 0.0;
    for (int r = 0; r < REPEATS; r++) {
        for (int i = 0; i < N; i++)
            x[i] = 1.0 / (i + r + 1);
        total += reduce(x, N);
        total += scan(x, N, LIMIT);
        copy(y, x, N, LIMIT);
    }
    printf("%g %g\n", total, y[N - 1]);
    free(x);
    free(y);
    return 0;
}
