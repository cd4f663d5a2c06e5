/*
 * matrix.c: C = A B by the textbook loops, the inner loop running down a
 * column of B: every load of B lands on a new cache line, which the SPE
 * tables count as level 1 data cache refills.
 *
 * Built with: gcc -O2 -g -o matrix matrix.c
 */
#include <stdio.h>
#include <stdlib.h>

#define N 1024

static void multiply(const double *a, const double *b, double *c, int n);

int main(void)
{
    double *a = malloc(N * N * sizeof(double)), *b = malloc(N * N * sizeof(double));
    double *c = malloc(N * N * sizeof(double));
    for (int i = 0; i < N * N; i++) {
        a[i] = (i % N) * 0.5;
        b[i] = (i / N) * 0.25;
    }
    multiply(a, b, c, N);
    printf("c[0] = %g, c[last] = %g\n", c[0], c[N * N - 1]);
    free(a);
    free(b);
    free(c);
    return 0;
}

/*
 * Each entry of C is the dot product of a row of A and a column of B. The
 * row is read along memory, the column across it, n doubles apart, so the
 * inner loop's loads of B miss the cache nearly every time.
 */
static void multiply(const double *a, const double *b, double *c, int n)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            double sum = 0.0;
            for (int k = 0; k < n; k++)
                sum += a[i * n + k] * b[k * n + j];
            c[i * n + j] = sum;
        }
}
