/* vectorization_fixed1.c: vectorization.c with its first loop fixed.
 * Built with: clang -O3 -g -Rpass=loop-vectorize -Rpass-missed=loop-vectorize \
 *                 -Rpass-analysis=loop-vectorize -o vectorization_fixed1 vectorization_fixed1.c */
#include <stdio.h>
#include <stdlib.h>

#define N (1 << 24)
#define REPEATS 50

/* A sum the compiler is given leave to reorder, four additions at a time. */
static double reduce(const double *x, int n)
{
    double sum = 0.0;
#pragma clang loop vectorize(enable)
    for (int i = 0; i < n; i++)
        sum += x[i];
    return sum;
}

/*
 * A running total written back into the array: each entry needs the one
 * before it, and the last value of the running total is used after the
 * loop, which the vectoriser does not see as a reduction.
 *
 * The fix computes the total in a local first and returns it once the
 * loop is done, so that only the stores still depend on one another, as
 * a scan's must.
 */
static double scan(double *x, int n)
{
    double last = 0.0;
    /* Every entry becomes the sum of the entries up to it. The loop
     * carries `last` from one iteration to the next, and the value is
     * returned: the running total both feeds the stores and leaves the
     * loop. */
    int i;
    for (i = 0; i < n; i++)
        last = x[i] = last + x[i];
    return last;
}

static void copy(double *a, const double *b, int n)
{
    for (int i = 0; i < n; i++) /* a and b may be the same array */
        a[i] = 2.0 * b[i];
}

int main(void)
{
    double *x = malloc(N * sizeof(double)), *y = malloc(N * sizeof(double)), total = 0.0;
    for (int r = 0; r < REPEATS; r++) {
        for (int i = 0; i < N; i++)
            x[i] = 1.0 / (i + r + 1);
        total += reduce(x, N);
        total += scan(x, N);
        copy(y, x, N);
    }
    printf("%g %g\n", total, y[N - 1]);
    free(x);
    free(y);
    return 0;
}
