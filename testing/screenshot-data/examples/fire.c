/*
 * fire.c: a forest fire spreading over a square of cells, cut into a 4 x 4
 * grid of tiles, one tile a rank. Every step each rank passes one edge of
 * its tile to the rank on that side, spreads the fire over its cells and
 * runs one of the model's twelve small stages. Every 20 steps the ranks
 * add up what still burns; rank 0 sends out the wind every 200 steps, and
 * with FIRE_OUTPUT set the ranks write the heat to that file every 1000.
 * Built with: mpicc -O2 -g -o fire fire.c
 * Run with:   mpirun -n 16 ./fire [steps]
 */
#include <stdio.h>
#include <stdlib.h>
#include <mpi.h>

#define TILE 512
#define STEPS 4000
struct tile {
    float heat[TILE + 2][TILE + 2];
    float fuel[TILE + 2][TILE + 2];
    float wind;
    double burning; /* the heat left on the tile after the last step */
    int rank;
};

typedef void phase(struct tile *t, int step); /* a phase of a step */
static phase exchange_halo, spread;
static phase *const stages[12];
static void write_heat(struct tile *t, MPI_File file, int snapshot);
static int start(int argc, char **argv, struct tile *t);
static int finish(struct tile *t, int steps);

int main(int argc, char **argv)
{
    static struct tile t;
    const char *output = getenv("FIRE_OUTPUT");
    MPI_File file;
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &t.rank);
    const int steps = start(argc, argv, &t);
    for (int step = 0; step < steps; step++) {
        /* A step's phases: the halo, the fire's spread, the step's stage. */
        phase *const phases[] = {exchange_halo, spread, stages[step % 12]};
        double total = 0.0;
        for (int p = 0; p < 3; p++)
            phases[p](&t, step);
        if (step % 20 == 0)
            MPI_Allreduce(&t.burning, &total, 1,
                          MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
        if (step % 200 == 0)
            MPI_Bcast(&t.wind, 1, MPI_FLOAT, 0, MPI_COMM_WORLD);
        /* The ranks meet every 400 steps, so that none runs far ahead. */
        if (step % 400 == 0)
            MPI_Barrier(MPI_COMM_WORLD);
        if (output && step % 1000 == 0) {
            if (step == 0)
                MPI_File_open(MPI_COMM_WORLD, output, MPI_MODE_CREATE | MPI_MODE_WRONLY,
                              MPI_INFO_NULL, &file);
            write_heat(&t, file, step / 1000);
        }
    }
    if (output)
        MPI_File_close(&file);
    return finish(&t, steps);
}

/* An edge of the tile out to one side and the opposite halo in, a side a
   step: every halo is renewed each fourth step, which is often enough for
   the fire to cross from one tile to the next. */
static void exchange_halo(struct tile *t, int step)
{
    static float out[TILE], in[TILE];
    const int side = step % 4, row = t->rank / 4, column = t->rank % 4;
    /* The tiles beside this one, none past the edge of the grid. */
    const int up = row > 0 ? t->rank - 4 : MPI_PROC_NULL;
    const int down = row < 3 ? t->rank + 4 : MPI_PROC_NULL;
    const int left = column > 0 ? t->rank - 1 : MPI_PROC_NULL;
    const int right = column < 3 ? t->rank + 1 : MPI_PROC_NULL;
    /* Every rank shifts the same edge the same way, up, down, left or right:
       it sends to the tile on that side and takes from the opposite one. */
    const int to[4] = {up, down, left, right}, from[4] = {down, up, right, left};
    int i;
    for (i = 0; i < TILE; i++)
        out[i] = side < 2 ? t->heat[side ? TILE : 1][i + 1]
                          : t->heat[i + 1][side == 2 ? 1 : TILE];
    MPI_Sendrecv(out, TILE, MPI_FLOAT,
                 to[side], side, in, TILE, MPI_FLOAT,
                 from[side], side, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    for (i = 0; from[side] != MPI_PROC_NULL && i < TILE; i++) {
        if (side < 2)
            t->heat[side ? 0 : TILE + 1][i + 1] = in[i];
        else
            t->heat[i + 1][side == 2 ? TILE + 1 : 0] = in[i];
    }
}

/* The fire moves from every burning cell to its neighbours with fuel left;
   a cell burns its fuel down as it goes. The sum of the heat is what still
   burns on this tile. */
static void spread(struct tile *t, int step)
{
    double burning = 0.0;
    int i, j;
    (void)step;
    for (i = 1; i <= TILE; i++)
        for (j = 1; j <= TILE; j++) {
            float around = t->heat[i - 1][j] + t->heat[i + 1][j]
                + t->heat[i][j - 1] + t->heat[i][j + 1];
            t->heat[i][j] = t->fuel[i][j] > 0.0f
                ? 0.5f * t->heat[i][j] + 0.125f * around : 0.0f;
            t->fuel[i][j] -= t->heat[i][j] * 0.01f;
            burning += t->heat[i][j];
        }
    t->burning = burning;
}

/* The model's small stages: each cools the rows from its own on, gently. */
static void cool(struct tile *t, int from, float by)
{
    for (int i = from; i <= TILE; i++)
        for (int j = 1; j <= TILE; j++)
            t->heat[i][j] *= 1.0f - by / 16 + t->wind * 0.0001f;
}
static void fire_step_1(struct tile *t, int step)
{
    (void)step;
    cool(t, 1, 0.001f);
}
static void fire_step_2(struct tile *t, int step)
{
    (void)step;
    cool(t, 2, 0.002f);
}
static void fire_step_3(struct tile *t, int step)
{
    (void)step;
    cool(t, 3, 0.001f);
}
static void fire_step_4(struct tile *t, int step)
{
    (void)step;
    cool(t, 4, 0.003f);
}
static void fire_step_5(struct tile *t, int step)
{
    (void)step;
    cool(t, 5, 0.001f);
}
static void fire_step_6(struct tile *t, int step)
{
    (void)step;
    cool(t, 6, 0.002f);
}
static void fire_step_7(struct tile *t, int step)
{
    (void)step;
    cool(t, 7, 0.001f);
}
static void fire_step_8(struct tile *t, int step)
{
    (void)step;
    cool(t, 8, 0.004f);
}
static void fire_step_9(struct tile *t, int step)
{
    (void)step;
    cool(t, 9, 0.001f);
}
static void fire_step_10(struct tile *t, int step)
{
    (void)step;
    cool(t, 10, 0.002f);
}
static void fire_step_11(struct tile *t, int step)
{
    (void)step;
    cool(t, 11, 0.001f);
}
static void fire_step_12(struct tile *t, int step)
{
    (void)step;
    cool(t, 12, 0.003f);
}
static phase *const stages[12] = {
    fire_step_1, fire_step_2,  fire_step_3,  fire_step_4,
    fire_step_5, fire_step_6,  fire_step_7,  fire_step_8,
    fire_step_9, fire_step_10, fire_step_11, fire_step_12};

/* Every rank's tile in its place in the file, one snapshot after another. */
static void write_heat(struct tile *t, MPI_File file, int snapshot)
{
    const MPI_Offset bytes = sizeof t->heat;
    MPI_File_set_view(file, (snapshot * 16 + t->rank) * bytes,
                      MPI_BYTE, MPI_BYTE, "native", MPI_INFO_NULL);
    MPI_File_write_all(file, t->heat, sizeof t->heat,
                       MPI_BYTE, MPI_STATUS_IGNORE);
}

/* The number of steps, the program's one argument, or STEPS without one: a
   short run, as `mpirun -n 16 ./fire 40`, checks that the program works. */
static int steps_argument(int argc, char **argv, int rank)
{
    char *end = argv[1];
    const long steps = argc > 1 ? strtol(argv[1], &end, 10) : STEPS;
    if (argc <= 2 && steps >= 1 && steps <= 1000000
        && (argc == 1 || (end != argv[1] && !*end)))
        return (int)steps;
    if (rank == 0)
        fprintf(stderr, "usage: %s [steps]\n", argv[0]);
    MPI_Finalize();
    exit(1);
}

/* The run on the 4 x 4 grid, its steps and the fire lit: every cell holds
   fuel, and the fire starts in a disc at the middle of the square, where
   four tiles meet. A run on another number of ranks ends at once, as its
   ranks would find no tile or a neighbour that is not there. */
static int start(int argc, char **argv, struct tile *t)
{
    int ranks;
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    if (ranks != 16) {
        if (t->rank == 0)
            fprintf(stderr,
                    "%s: needs 16 ranks, one for each tile of its 4 x 4 grid, not %d:"
                    " run it with mpirun -n 16 %s\n",
                    argv[0], ranks, argv[0]);
        MPI_Finalize();
        exit(1);
    }
    const int steps = steps_argument(argc, argv, t->rank);
    const int row = t->rank / 4, column = t->rank % 4, radius = 24;
    for (int i = 1; i <= TILE; i++)
        for (int j = 1; j <= TILE; j++) {
            const int y = row * TILE + i - 1 - 2 * TILE;
            const int x = column * TILE + j - 1 - 2 * TILE;
            t->fuel[i][j] = 1.0f;
            t->heat[i][j] = x * x + y * y < radius * radius ? 1.0f : 0.0f;
        }
    return steps;
}

/* What the fire did, summed over the ranks: rank 0 says how much heat is
   left, over how many cells, and how much fuel has burnt, and the run fails
   when the fire never burnt. */
static int finish(struct tile *t, int steps)
{
    double mine[3] = {t->burning, 0.0, 0.0}, all[3];
    for (int i = 1; i <= TILE; i++)
        for (int j = 1; j <= TILE; j++) {
            mine[1] += t->heat[i][j] > 0.001f;
            mine[2] += 1.0f - t->fuel[i][j];
        }
    MPI_Reduce(mine, all, 3, MPI_DOUBLE, MPI_SUM, 0, MPI_COMM_WORLD);
    int failed = 0;
    if (t->rank == 0) {
        printf("after %d steps: heat %.1f over %.0f cells, fuel burnt %.2f\n", steps, all[0],
               all[1], all[2]);
        failed = !(all[0] > 0.0 && all[2] > 0.0);
        if (failed)
            fprintf(stderr, "the fire did not burn\n");
    }
    MPI_Finalize();
    return failed;
}
