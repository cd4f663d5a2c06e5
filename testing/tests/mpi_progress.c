/*
 * Preloaded into an example's ranks by the example programs' test:
 *
 * - Each rank counts the MPI calls it enters and those that return, in a
 *   small file of its own (named by its process id) below the folder that
 *   EXAMPLE_MPI_PROGRESS names, so that the test can tell a run that moves,
 *   however slowly a loaded machine lets it, from one that hangs: a rank
 *   inside a call that does not return is waiting; one outside every call
 *   is working, and its processor time shows it.
 *
 * - With EXAMPLE_MPI_SYNCHRONOUS_SENDS set, every blocking standard send,
 *   MPI_Send from C or from Fortran, goes out synchronous, as MPI_Ssend
 *   would: a program that only ends because the library buffers small
 *   messages then hangs at once, rather than on another library or a
 *   larger message. Every rank then says so on its standard error when it
 *   starts, so that a run can tell.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <mpi.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

/* Read by the test as two native 64-bit counts. */
struct progress
{
    uint64_t entered;
    uint64_t returned;
};

static struct progress *counts;
static int synchronous;

__attribute__((constructor)) static void start(void)
{
    synchronous = getenv("EXAMPLE_MPI_SYNCHRONOUS_SENDS") != NULL;
    if (synchronous)
        fputs("[every MPI_Send is synchronous]\n", stderr);
    const char *folder = getenv("EXAMPLE_MPI_PROGRESS");
    if (!folder)
        return;
    char path[4096];
    snprintf(path, sizeof path, "%s/%ld", folder, (long)getpid());
    const int file = open(path, O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (file < 0)
        return;
    if (ftruncate(file, sizeof(struct progress)) == 0) {
        void *mapped = mmap(NULL, sizeof(struct progress), PROT_READ | PROT_WRITE, MAP_SHARED,
                            file, 0);
        if (mapped != MAP_FAILED)
            counts = mapped;
    }
    close(file);
}

static void enter(void)
{
    if (counts)
        __atomic_add_fetch(&counts->entered, 1, __ATOMIC_RELAXED);
}

static int leave(int result)
{
    if (counts)
        __atomic_add_fetch(&counts->returned, 1, __ATOMIC_RELAXED);
    return result;
}

int MPI_Send(const void *b, int n, MPI_Datatype t, int to, int tag, MPI_Comm c)
{
    enter();
    return leave(synchronous ? PMPI_Ssend(b, n, t, to, tag, c) : PMPI_Send(b, n, t, to, tag, c));
}

int MPI_Recv(void *b, int n, MPI_Datatype t, int from, int tag, MPI_Comm c, MPI_Status *s)
{
    enter();
    return leave(PMPI_Recv(b, n, t, from, tag, c, s));
}

int MPI_Sendrecv(const void *sb, int sn, MPI_Datatype st, int to, int stag, void *rb, int rn,
                 MPI_Datatype rt, int from, int rtag, MPI_Comm c, MPI_Status *s)
{
    enter();
    return leave(PMPI_Sendrecv(sb, sn, st, to, stag, rb, rn, rt, from, rtag, c, s));
}

int MPI_Isend(const void *b, int n, MPI_Datatype t, int to, int tag, MPI_Comm c, MPI_Request *r)
{
    enter();
    return leave(PMPI_Isend(b, n, t, to, tag, c, r));
}

int MPI_Irecv(void *b, int n, MPI_Datatype t, int from, int tag, MPI_Comm c, MPI_Request *r)
{
    enter();
    return leave(PMPI_Irecv(b, n, t, from, tag, c, r));
}

int MPI_Wait(MPI_Request *r, MPI_Status *s)
{
    enter();
    return leave(PMPI_Wait(r, s));
}

int MPI_Waitall(int n, MPI_Request r[], MPI_Status s[])
{
    enter();
    return leave(PMPI_Waitall(n, r, s));
}

int MPI_Barrier(MPI_Comm c)
{
    enter();
    return leave(PMPI_Barrier(c));
}

int MPI_Bcast(void *b, int n, MPI_Datatype t, int root, MPI_Comm c)
{
    enter();
    return leave(PMPI_Bcast(b, n, t, root, c));
}

int MPI_Reduce(const void *sb, void *rb, int n, MPI_Datatype t, MPI_Op op, int root, MPI_Comm c)
{
    enter();
    return leave(PMPI_Reduce(sb, rb, n, t, op, root, c));
}

int MPI_Allreduce(const void *sb, void *rb, int n, MPI_Datatype t, MPI_Op op, MPI_Comm c)
{
    enter();
    return leave(PMPI_Allreduce(sb, rb, n, t, op, c));
}

int MPI_Init(int *argc, char ***argv)
{
    enter();
    return leave(PMPI_Init(argc, argv));
}

int MPI_Init_thread(int *argc, char ***argv, int required, int *provided)
{
    enter();
    return leave(PMPI_Init_thread(argc, argv, required, provided));
}

int MPI_Finalize(void)
{
    enter();
    return leave(PMPI_Finalize());
}

int MPI_File_open(MPI_Comm c, const char *name, int mode, MPI_Info info, MPI_File *f)
{
    enter();
    return leave(PMPI_File_open(c, name, mode, info, f));
}

int MPI_File_set_view(MPI_File f, MPI_Offset at, MPI_Datatype e, MPI_Datatype t, const char *rep,
                      MPI_Info info)
{
    enter();
    return leave(PMPI_File_set_view(f, at, e, t, rep, info));
}

int MPI_File_write_all(MPI_File f, const void *b, int n, MPI_Datatype t, MPI_Status *s)
{
    enter();
    return leave(PMPI_File_write_all(f, b, n, t, s));
}

int MPI_File_close(MPI_File *f)
{
    enter();
    return leave(PMPI_File_close(f));
}

/* The Fortran bindings, as gfortran names them, which would otherwise go
 * to the library's own code without calling the C functions above. */
void mpi_send_(void *b, MPI_Fint *n, MPI_Fint *t, MPI_Fint *to, MPI_Fint *tag, MPI_Fint *c,
               MPI_Fint *e)
{
    *e = MPI_Send(b, *n, PMPI_Type_f2c(*t), *to, *tag, PMPI_Comm_f2c(*c));
}

void mpi_recv_(void *b, MPI_Fint *n, MPI_Fint *t, MPI_Fint *from, MPI_Fint *tag, MPI_Fint *c,
               MPI_Fint *s, MPI_Fint *e)
{
    MPI_Status status;
    *e = MPI_Recv(b, *n, PMPI_Type_f2c(*t), *from, *tag, PMPI_Comm_f2c(*c), &status);
    if (*e == MPI_SUCCESS && s != MPI_F_STATUS_IGNORE)
        PMPI_Status_c2f(&status, s);
}

static void *next(const char *name)
{
    void *function = dlsym(RTLD_NEXT, name);
    if (!function) {
        fprintf(stderr, "mpi_progress: no %s after this library\n", name);
        abort();
    }
    return function;
}

/* Counted and passed on as they are. */
#define PASS_ON(NAME, PARAMS, ARGS)                                                               \
    void NAME PARAMS                                                                              \
    {                                                                                             \
        static void(*call) PARAMS;                                                                \
        if (!call)                                                                                \
            call = (void(*) PARAMS)next(#NAME);                                                   \
        enter();                                                                                  \
        call ARGS;                                                                                \
        leave(0);                                                                                 \
    }

/* Fortran passes every argument by reference. */
#define P void *
PASS_ON(mpi_init_, (P e), (e))
PASS_ON(mpi_finalize_, (P e), (e))
PASS_ON(mpi_allreduce_, (P sb, P rb, P n, P t, P op, P c, P e), (sb, rb, n, t, op, c, e))
PASS_ON(mpi_barrier_, (P c, P e), (c, e))
