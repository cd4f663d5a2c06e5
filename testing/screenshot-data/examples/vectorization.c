/* vectorization.c: three of its four loops the compiler does not vectorise as written.
 * Built with: clang -O3 -g -Rpass=loop-vectorize -Rpass-missed=loop-vectorize \
 *                 -Rpass-analysis=loop-vectorize -o vectorization vectorization.c */
#include <stdio.h>
#include <stdlib.h>

#define N (1 << 24)
#define REPEATS 50

/* A sum of floating-point values: without leave to reorder the additions
   the loop must add them one after the other. */
static double reduce(const double *x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; i++)
        sum += x[i];
    return sum;
}

/* The value the entries of the last two loops are compared with. The
   last loop stores the doubled entries below it, on those iterations
   only: a store the default target's vector instructions cannot mask,
   so that the cost model finds vectorising the loop not worth while. */
#define LIMIT 1e-7

/* The index of the last entry above the limit, kept from each one the
   loop meets: the index the loop carries changes on some iterations
   only, which the vectoriser does not take for a reduction, and it is
   used after the loop. */
static int scan(const double *x, int n, double limit)
{
    int last = -1;
    /* Every entry above the limit replaces the index kept so far; the
     * entries lie in order, so that the index kept last is the largest:
     * taken as a maximum, the order of the comparisons would not matter.
     */
    for (int i = 0; i < n; i++)
        last = x[i] > limit ? i : last;
    return last;
}

static void copy(double *a, const double *b, int n, double limit)
{
    for (int i = 0; i < n; i++) /* a store on some iterations only */
        if (b[i] < limit) a[i] = 2.0 * b[i];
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
