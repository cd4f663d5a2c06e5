/*
 * Preloaded into a program, this measures its run: for an MPI program,
 * every rank's MPI calls through the profiling interface (from C, and from
 * Fortran through the gfortran bindings), and for any program its wall
 * time, peak resident memory and the bytes it read and wrote.
 *
 * Built with: mpicc -O2 -shared -fPIC -o libmpitimes.so mpitimes.c
 * (or, for programs without MPI: gcc -O2 -shared -fPIC -DPROCESS_ONLY
 * -o libprocesstimes.so mpitimes.c)
 * Run with:   mpirun -n 4 -x LD_PRELOAD=$PWD/libmpitimes.so ./ring
 *
 * Each rank writes, when its MPI_Finalize returns, the file
 * mpitimes.<rank>.txt in $MPITIMES_DIR (else the working folder); a
 * program that never starts MPI writes mpitimes.process.txt when it exits.
 * The lines, one figure set each (scripts/measure-examples gathers them):
 *
 *   rank R ranks N wall_s W from_start_s S init_at_s I peak_rss_kb M read_bytes B write_bytes B
 *   rank R call FUNCTION calls C bytes_sent B bytes_received B seconds T longest_s L
 *   rank R sends_to P calls C bytes B seconds T
 *
 * wall_s runs from MPI_Init's entry to MPI_Finalize's return, from_start_s
 * from the library's load (the process's start) to the same point, and
 * init_at_s is when MPI_Init was entered, counted from the load. Bytes of a
 * point-to-point call are its message's (a receive's as the status gives
 * them from C; a Fortran receive counts the buffer it posted); a call to or
 * from MPI_PROC_NULL moves nothing. A collective sends what this rank puts
 * in and receives what it gets back (MPI_Bcast: the root sends, the others
 * receive; MPI_Reduce: every rank sends, the root receives). Nonblocking
 * calls count their bytes when posted and their waits in MPI_Wait and
 * MPI_Waitall. The examples call MPI from one thread only (MPI_Init_thread's
 * funneled level at most), so the counters are not locked.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#ifndef PROCESS_ONLY
#include <mpi.h>
#endif

static double seconds_now(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

static double loaded_at;

/* rchar and wchar of /proc/self/io: what the process's read and write
 * calls moved, files and pipes alike. */
static void io_bytes(unsigned long long *read, unsigned long long *written)
{
    char line[128];
    FILE *io = fopen("/proc/self/io", "r");
    *read = *written = 0;
    if (!io)
        return;
    while (fgets(line, sizeof line, io)) {
        sscanf(line, "rchar: %llu", read);
        sscanf(line, "wchar: %llu", written);
    }
    fclose(io);
}

static long peak_rss_kb(void)
{
    struct rusage usage;
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : -1;
}

static FILE *open_output(const char *name)
{
    const char *folder = getenv("MPITIMES_DIR");
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", folder && *folder ? folder : ".", name);
    FILE *file = fopen(path, "w");
    if (!file)
        perror(path);
    return file;
}

static int mpi_started;

__attribute__((constructor)) static void loaded(void)
{
    loaded_at = seconds_now();
}

/* A program that never started MPI gives its process figures at exit. */
__attribute__((destructor)) static void unloaded(void)
{
    if (mpi_started)
        return;
    double wall = seconds_now() - loaded_at;
    /* stdio writes what it still buffers only after the destructors have
     * run: write it now, so that those bytes count too. */
    fflush(NULL);
    unsigned long long read, written;
    io_bytes(&read, &written);
    FILE *file = open_output("mpitimes.process.txt");
    if (!file)
        return;
    fprintf(file, "process wall_s %.6f peak_rss_kb %ld read_bytes %llu write_bytes %llu\n", wall,
            peak_rss_kb(), read, written);
    fclose(file);
}

#ifndef PROCESS_ONLY

enum function {
    F_INIT, F_INIT_THREAD, F_FINALIZE, F_COMM_RANK, F_COMM_SIZE, F_SEND, F_SSEND, F_RECV,
    F_ISEND, F_IRECV, F_WAIT, F_WAITALL, F_SENDRECV, F_BARRIER, F_BCAST, F_REDUCE,
    F_ALLREDUCE, F_FILE_OPEN, F_FILE_CLOSE, F_FILE_SET_VIEW, F_FILE_WRITE, F_FILE_WRITE_ALL,
    F_FILE_WRITE_AT, F_FILE_READ, F_FILE_READ_ALL, F_FILE_READ_AT, F_COUNT
};

static const char *const names[F_COUNT] = {
    "MPI_Init", "MPI_Init_thread", "MPI_Finalize", "MPI_Comm_rank", "MPI_Comm_size",
    "MPI_Send", "MPI_Ssend", "MPI_Recv", "MPI_Isend", "MPI_Irecv", "MPI_Wait", "MPI_Waitall",
    "MPI_Sendrecv", "MPI_Barrier", "MPI_Bcast", "MPI_Reduce", "MPI_Allreduce", "MPI_File_open",
    "MPI_File_close", "MPI_File_set_view", "MPI_File_write", "MPI_File_write_all",
    "MPI_File_write_at", "MPI_File_read", "MPI_File_read_all", "MPI_File_read_at",
};

struct figures
{
    unsigned long long calls, sent, received;
    double seconds, longest;
};

struct partner
{
    unsigned long long calls, bytes;
    double seconds;
};

static struct figures functions[F_COUNT];
static struct partner *partners;
static int world_rank = -1, world_size;
static double init_entered;
/* Set while a Fortran binding runs, so that the C calls it makes, should
 * it go through MPI_ rather than PMPI_ names, are not counted twice. */
static int in_binding;

static unsigned long long bytes_of(int count, MPI_Datatype type)
{
    int size = 0;
    if (count <= 0 || PMPI_Type_size(type, &size) != MPI_SUCCESS)
        return 0;
    return (unsigned long long)count * (unsigned long long)size;
}

/* The rank in MPI_COMM_WORLD of a rank of the communicator. */
static int world_rank_of(int rank, MPI_Comm communicator)
{
    if (rank < 0 || communicator == MPI_COMM_WORLD)
        return rank;
    MPI_Group group, world;
    int translated = MPI_UNDEFINED;
    PMPI_Comm_group(communicator, &group);
    PMPI_Comm_group(MPI_COMM_WORLD, &world);
    PMPI_Group_translate_ranks(group, 1, &rank, world, &translated);
    PMPI_Group_free(&group);
    PMPI_Group_free(&world);
    return translated == MPI_UNDEFINED ? -1 : translated;
}

static void count_call(enum function function, double start, unsigned long long sent,
                       unsigned long long received)
{
    if (in_binding)
        return;
    double seconds = seconds_now() - start;
    struct figures *f = &functions[function];
    f->calls++;
    f->sent += sent;
    f->received += received;
    f->seconds += seconds;
    if (seconds > f->longest)
        f->longest = seconds;
}

static void count_send(int destination, MPI_Comm communicator, unsigned long long bytes,
                       double seconds)
{
    if (in_binding || destination == MPI_PROC_NULL || !partners)
        return;
    int to = world_rank_of(destination, communicator);
    if (to < 0 || to >= world_size)
        return;
    partners[to].calls++;
    partners[to].bytes += bytes;
    partners[to].seconds += seconds;
}

static void started(void)
{
    if (mpi_started)
        return;
    mpi_started = 1;
    PMPI_Comm_rank(MPI_COMM_WORLD, &world_rank);
    PMPI_Comm_size(MPI_COMM_WORLD, &world_size);
    partners = calloc((size_t)world_size, sizeof *partners);
}

static void write_figures(double finalized)
{
    char name[64];
    unsigned long long read, written;
    int i;
    io_bytes(&read, &written);
    snprintf(name, sizeof name, "mpitimes.%d.txt", world_rank);
    FILE *file = open_output(name);
    if (!file)
        return;
    fprintf(file,
            "rank %d ranks %d wall_s %.6f from_start_s %.6f init_at_s %.6f peak_rss_kb %ld "
            "read_bytes %llu write_bytes %llu\n",
            world_rank, world_size, finalized - init_entered, finalized - loaded_at,
            init_entered - loaded_at, peak_rss_kb(), read, written);
    for (i = 0; i < F_COUNT; i++) {
        const struct figures *f = &functions[i];
        if (f->calls)
            fprintf(file,
                    "rank %d call %s calls %llu bytes_sent %llu bytes_received %llu seconds %.6f "
                    "longest_s %.6f\n",
                    world_rank, names[i], f->calls, f->sent, f->received, f->seconds,
                    f->longest);
    }
    for (i = 0; partners && i < world_size; i++)
        if (partners[i].calls)
            fprintf(file, "rank %d sends_to %d calls %llu bytes %llu seconds %.6f\n", world_rank,
                    i, partners[i].calls, partners[i].bytes, partners[i].seconds);
    fclose(file);
}

/* ---- the C interface ---- */

int MPI_Init(int *argc, char ***argv)
{
    if (in_binding)
        return PMPI_Init(argc, argv);
    init_entered = seconds_now();
    int result = PMPI_Init(argc, argv);
    started();
    count_call(F_INIT, init_entered, 0, 0);
    return result;
}

int MPI_Init_thread(int *argc, char ***argv, int required, int *provided)
{
    if (in_binding)
        return PMPI_Init_thread(argc, argv, required, provided);
    init_entered = seconds_now();
    int result = PMPI_Init_thread(argc, argv, required, provided);
    started();
    count_call(F_INIT_THREAD, init_entered, 0, 0);
    return result;
}

int MPI_Finalize(void)
{
    double start = seconds_now();
    int result = PMPI_Finalize();
    if (!in_binding) {
        count_call(F_FINALIZE, start, 0, 0);
        write_figures(seconds_now());
    }
    return result;
}

int MPI_Comm_rank(MPI_Comm communicator, int *rank)
{
    double start = seconds_now();
    int result = PMPI_Comm_rank(communicator, rank);
    count_call(F_COMM_RANK, start, 0, 0);
    return result;
}

int MPI_Comm_size(MPI_Comm communicator, int *size)
{
    double start = seconds_now();
    int result = PMPI_Comm_size(communicator, size);
    count_call(F_COMM_SIZE, start, 0, 0);
    return result;
}

static unsigned long long send_bytes(int count, MPI_Datatype type, int destination)
{
    return destination == MPI_PROC_NULL ? 0 : bytes_of(count, type);
}

/* What a completed receive brought: as its status says. */
static unsigned long long received_bytes(const MPI_Status *status, MPI_Datatype type, int source)
{
    int count = 0;
    if (source == MPI_PROC_NULL || PMPI_Get_count(status, type, &count) != MPI_SUCCESS
        || count == MPI_UNDEFINED)
        return 0;
    return bytes_of(count, type);
}

int MPI_Send(const void *buffer, int count, MPI_Datatype type, int destination, int tag,
             MPI_Comm communicator)
{
    double start = seconds_now();
    int result = PMPI_Send(buffer, count, type, destination, tag, communicator);
    unsigned long long bytes = send_bytes(count, type, destination);
    count_call(F_SEND, start, bytes, 0);
    count_send(destination, communicator, bytes, seconds_now() - start);
    return result;
}

int MPI_Ssend(const void *buffer, int count, MPI_Datatype type, int destination, int tag,
              MPI_Comm communicator)
{
    double start = seconds_now();
    int result = PMPI_Ssend(buffer, count, type, destination, tag, communicator);
    unsigned long long bytes = send_bytes(count, type, destination);
    count_call(F_SSEND, start, bytes, 0);
    count_send(destination, communicator, bytes, seconds_now() - start);
    return result;
}

int MPI_Recv(void *buffer, int count, MPI_Datatype type, int source, int tag,
             MPI_Comm communicator, MPI_Status *status)
{
    MPI_Status own;
    MPI_Status *used = status == MPI_STATUS_IGNORE ? &own : status;
    double start = seconds_now();
    int result = PMPI_Recv(buffer, count, type, source, tag, communicator, used);
    count_call(F_RECV, start, 0, result == MPI_SUCCESS ? received_bytes(used, type, source) : 0);
    return result;
}

int MPI_Isend(const void *buffer, int count, MPI_Datatype type, int destination, int tag,
              MPI_Comm communicator, MPI_Request *request)
{
    double start = seconds_now();
    int result = PMPI_Isend(buffer, count, type, destination, tag, communicator, request);
    unsigned long long bytes = send_bytes(count, type, destination);
    count_call(F_ISEND, start, bytes, 0);
    count_send(destination, communicator, bytes, seconds_now() - start);
    return result;
}

int MPI_Irecv(void *buffer, int count, MPI_Datatype type, int source, int tag,
              MPI_Comm communicator, MPI_Request *request)
{
    double start = seconds_now();
    int result = PMPI_Irecv(buffer, count, type, source, tag, communicator, request);
    count_call(F_IRECV, start, 0, source == MPI_PROC_NULL ? 0 : bytes_of(count, type));
    return result;
}

int MPI_Wait(MPI_Request *request, MPI_Status *status)
{
    double start = seconds_now();
    int result = PMPI_Wait(request, status);
    count_call(F_WAIT, start, 0, 0);
    return result;
}

int MPI_Waitall(int count, MPI_Request requests[], MPI_Status statuses[])
{
    double start = seconds_now();
    int result = PMPI_Waitall(count, requests, statuses);
    count_call(F_WAITALL, start, 0, 0);
    return result;
}

int MPI_Sendrecv(const void *out, int out_count, MPI_Datatype out_type, int destination,
                 int out_tag, void *in, int in_count, MPI_Datatype in_type, int source,
                 int in_tag, MPI_Comm communicator, MPI_Status *status)
{
    MPI_Status own;
    MPI_Status *used = status == MPI_STATUS_IGNORE ? &own : status;
    double start = seconds_now();
    int result = PMPI_Sendrecv(out, out_count, out_type, destination, out_tag, in, in_count,
                               in_type, source, in_tag, communicator, used);
    unsigned long long sent = send_bytes(out_count, out_type, destination);
    count_call(F_SENDRECV, start, sent,
               result == MPI_SUCCESS ? received_bytes(used, in_type, source) : 0);
    count_send(destination, communicator, sent, seconds_now() - start);
    return result;
}

int MPI_Barrier(MPI_Comm communicator)
{
    double start = seconds_now();
    int result = PMPI_Barrier(communicator);
    count_call(F_BARRIER, start, 0, 0);
    return result;
}

static int is_root(int root, MPI_Comm communicator)
{
    int rank = -1;
    PMPI_Comm_rank(communicator, &rank);
    return rank == root;
}

int MPI_Bcast(void *buffer, int count, MPI_Datatype type, int root, MPI_Comm communicator)
{
    double start = seconds_now();
    int result = PMPI_Bcast(buffer, count, type, root, communicator);
    unsigned long long bytes = bytes_of(count, type);
    int root_here = is_root(root, communicator);
    count_call(F_BCAST, start, root_here ? bytes : 0, root_here ? 0 : bytes);
    return result;
}

int MPI_Reduce(const void *out, void *in, int count, MPI_Datatype type, MPI_Op op, int root,
               MPI_Comm communicator)
{
    double start = seconds_now();
    int result = PMPI_Reduce(out, in, count, type, op, root, communicator);
    unsigned long long bytes = bytes_of(count, type);
    count_call(F_REDUCE, start, bytes, is_root(root, communicator) ? bytes : 0);
    return result;
}

int MPI_Allreduce(const void *out, void *in, int count, MPI_Datatype type, MPI_Op op,
                  MPI_Comm communicator)
{
    double start = seconds_now();
    int result = PMPI_Allreduce(out, in, count, type, op, communicator);
    unsigned long long bytes = bytes_of(count, type);
    count_call(F_ALLREDUCE, start, bytes, bytes);
    return result;
}

int MPI_File_open(MPI_Comm communicator, const char *name, int mode, MPI_Info info,
                  MPI_File *file)
{
    double start = seconds_now();
    int result = PMPI_File_open(communicator, name, mode, info, file);
    count_call(F_FILE_OPEN, start, 0, 0);
    return result;
}

int MPI_File_close(MPI_File *file)
{
    double start = seconds_now();
    int result = PMPI_File_close(file);
    count_call(F_FILE_CLOSE, start, 0, 0);
    return result;
}

int MPI_File_set_view(MPI_File file, MPI_Offset displacement, MPI_Datatype elementary,
                      MPI_Datatype filetype, const char *representation, MPI_Info info)
{
    double start = seconds_now();
    int result
        = PMPI_File_set_view(file, displacement, elementary, filetype, representation, info);
    count_call(F_FILE_SET_VIEW, start, 0, 0);
    return result;
}

/* File calls count what they wrote as sent and what they read as
 * received. */
int MPI_File_write(MPI_File file, const void *buffer, int count, MPI_Datatype type,
                   MPI_Status *status)
{
    double start = seconds_now();
    int result = PMPI_File_write(file, buffer, count, type, status);
    count_call(F_FILE_WRITE, start, bytes_of(count, type), 0);
    return result;
}

int MPI_File_write_all(MPI_File file, const void *buffer, int count, MPI_Datatype type,
                       MPI_Status *status)
{
    double start = seconds_now();
    int result = PMPI_File_write_all(file, buffer, count, type, status);
    count_call(F_FILE_WRITE_ALL, start, bytes_of(count, type), 0);
    return result;
}

int MPI_File_write_at(MPI_File file, MPI_Offset offset, const void *buffer, int count,
                      MPI_Datatype type, MPI_Status *status)
{
    double start = seconds_now();
    int result = PMPI_File_write_at(file, offset, buffer, count, type, status);
    count_call(F_FILE_WRITE_AT, start, bytes_of(count, type), 0);
    return result;
}

int MPI_File_read(MPI_File file, void *buffer, int count, MPI_Datatype type, MPI_Status *status)
{
    double start = seconds_now();
    int result = PMPI_File_read(file, buffer, count, type, status);
    count_call(F_FILE_READ, start, 0, bytes_of(count, type));
    return result;
}

int MPI_File_read_all(MPI_File file, void *buffer, int count, MPI_Datatype type,
                      MPI_Status *status)
{
    double start = seconds_now();
    int result = PMPI_File_read_all(file, buffer, count, type, status);
    count_call(F_FILE_READ_ALL, start, 0, bytes_of(count, type));
    return result;
}

int MPI_File_read_at(MPI_File file, MPI_Offset offset, void *buffer, int count,
                     MPI_Datatype type, MPI_Status *status)
{
    double start = seconds_now();
    int result = PMPI_File_read_at(file, offset, buffer, count, type, status);
    count_call(F_FILE_READ_AT, start, 0, bytes_of(count, type));
    return result;
}

/* ---- the Fortran bindings, as gfortran names them ----
 * Each calls the library's own profiling binding (pmpi_*_), found at run
 * time so that the library loads into C programs too, and counts as the C
 * call would. */

static void *binding(const char *name)
{
    void *function = dlsym(RTLD_NEXT, name);
    if (!function) {
        fprintf(stderr, "mpitimes: the MPI library has no %s\n", name);
        abort();
    }
    return function;
}

#define FORTRAN_BINDING(name, type) \
    static type real_##name; \
    if (!real_##name) \
        real_##name = (type)binding("p" #name);

static MPI_Datatype type_of(const MPI_Fint *type)
{
    return PMPI_Type_f2c(*type);
}

static MPI_Comm comm_of(const MPI_Fint *communicator)
{
    return PMPI_Comm_f2c(*communicator);
}

typedef void (*init_f)(MPI_Fint *);
void mpi_init_(MPI_Fint *error)
{
    FORTRAN_BINDING(mpi_init_, init_f)
    init_entered = seconds_now();
    in_binding += 2;
    real_mpi_init_(error);
    in_binding -= 2;
    started();
    count_call(F_INIT, init_entered, 0, 0);
}

typedef void (*init_thread_f)(MPI_Fint *, MPI_Fint *, MPI_Fint *);
void mpi_init_thread_(MPI_Fint *required, MPI_Fint *provided, MPI_Fint *error)
{
    FORTRAN_BINDING(mpi_init_thread_, init_thread_f)
    init_entered = seconds_now();
    in_binding += 2;
    real_mpi_init_thread_(required, provided, error);
    in_binding -= 2;
    started();
    count_call(F_INIT_THREAD, init_entered, 0, 0);
}

void mpi_finalize_(MPI_Fint *error)
{
    FORTRAN_BINDING(mpi_finalize_, init_f)
    double start = seconds_now();
    in_binding += 2;
    real_mpi_finalize_(error);
    in_binding -= 2;
    count_call(F_FINALIZE, start, 0, 0);
    write_figures(seconds_now());
}

typedef void (*comm_query_f)(MPI_Fint *, MPI_Fint *, MPI_Fint *);
void mpi_comm_rank_(MPI_Fint *communicator, MPI_Fint *rank, MPI_Fint *error)
{
    FORTRAN_BINDING(mpi_comm_rank_, comm_query_f)
    double start = seconds_now();
    in_binding += 2;
    real_mpi_comm_rank_(communicator, rank, error);
    in_binding -= 2;
    count_call(F_COMM_RANK, start, 0, 0);
}

void mpi_comm_size_(MPI_Fint *communicator, MPI_Fint *size, MPI_Fint *error)
{
    FORTRAN_BINDING(mpi_comm_size_, comm_query_f)
    double start = seconds_now();
    in_binding += 2;
    real_mpi_comm_size_(communicator, size, error);
    in_binding -= 2;
    count_call(F_COMM_SIZE, start, 0, 0);
}

typedef void (*send_f)(void *, MPI_Fint *, MPI_Fint *, MPI_Fint *, MPI_Fint *, MPI_Fint *,
                       MPI_Fint *);
void mpi_send_(void *buffer, MPI_Fint *count, MPI_Fint *type, MPI_Fint *destination,
               MPI_Fint *tag, MPI_Fint *communicator, MPI_Fint *error)
{
    FORTRAN_BINDING(mpi_send_, send_f)
    double start = seconds_now();
    in_binding += 2;
    real_mpi_send_(buffer, count, type, destination, tag, communicator, error);
    in_binding -= 2;
    unsigned long long bytes = send_bytes(*count, type_of(type), *destination);
    count_call(F_SEND, start, bytes, 0);
    count_send(*destination, comm_of(communicator), bytes, seconds_now() - start);
}

typedef void (*recv_f)(void *, MPI_Fint *, MPI_Fint *, MPI_Fint *, MPI_Fint *, MPI_Fint *,
                       MPI_Fint *, MPI_Fint *);
void mpi_recv_(void *buffer, MPI_Fint *count, MPI_Fint *type, MPI_Fint *source, MPI_Fint *tag,
               MPI_Fint *communicator, MPI_Fint *status, MPI_Fint *error)
{
    FORTRAN_BINDING(mpi_recv_, recv_f)
    double start = seconds_now();
    in_binding += 2;
    real_mpi_recv_(buffer, count, type, source, tag, communicator, status, error);
    in_binding -= 2;
    count_call(F_RECV, start, 0, *source == MPI_PROC_NULL ? 0 : bytes_of(*count, type_of(type)));
}

typedef void (*barrier_f)(MPI_Fint *, MPI_Fint *);
void mpi_barrier_(MPI_Fint *communicator, MPI_Fint *error)
{
    FORTRAN_BINDING(mpi_barrier_, barrier_f)
    double start = seconds_now();
    in_binding += 2;
    real_mpi_barrier_(communicator, error);
    in_binding -= 2;
    count_call(F_BARRIER, start, 0, 0);
}

typedef void (*bcast_f)(void *, MPI_Fint *, MPI_Fint *, MPI_Fint *, MPI_Fint *, MPI_Fint *);
void mpi_bcast_(void *buffer, MPI_Fint *count, MPI_Fint *type, MPI_Fint *root,
                MPI_Fint *communicator, MPI_Fint *error)
{
    FORTRAN_BINDING(mpi_bcast_, bcast_f)
    double start = seconds_now();
    in_binding += 2;
    real_mpi_bcast_(buffer, count, type, root, communicator, error);
    in_binding -= 2;
    unsigned long long bytes = bytes_of(*count, type_of(type));
    int root_here = is_root(*root, comm_of(communicator));
    count_call(F_BCAST, start, root_here ? bytes : 0, root_here ? 0 : bytes);
}

typedef void (*allreduce_f)(void *, void *, MPI_Fint *, MPI_Fint *, MPI_Fint *, MPI_Fint *,
                            MPI_Fint *);
void mpi_allreduce_(void *out, void *in, MPI_Fint *count, MPI_Fint *type, MPI_Fint *op,
                    MPI_Fint *communicator, MPI_Fint *error)
{
    FORTRAN_BINDING(mpi_allreduce_, allreduce_f)
    double start = seconds_now();
    in_binding += 2;
    real_mpi_allreduce_(out, in, count, type, op, communicator, error);
    in_binding -= 2;
    unsigned long long bytes = bytes_of(*count, type_of(type));
    count_call(F_ALLREDUCE, start, bytes, bytes);
}

typedef void (*reduce_f)(void *, void *, MPI_Fint *, MPI_Fint *, MPI_Fint *, MPI_Fint *,
                         MPI_Fint *, MPI_Fint *);
void mpi_reduce_(void *out, void *in, MPI_Fint *count, MPI_Fint *type, MPI_Fint *op,
                 MPI_Fint *root, MPI_Fint *communicator, MPI_Fint *error)
{
    FORTRAN_BINDING(mpi_reduce_, reduce_f)
    double start = seconds_now();
    in_binding += 2;
    real_mpi_reduce_(out, in, count, type, op, root, communicator, error);
    in_binding -= 2;
    unsigned long long bytes = bytes_of(*count, type_of(type));
    count_call(F_REDUCE, start, bytes, is_root(*root, comm_of(communicator)) ? bytes : 0);
}

#endif
