/*
 * Preloaded into an example's ranks, this makes every blocking standard
 * send synchronous: MPI_Send, from C or from Fortran, goes out as
 * MPI_Ssend through the profiling interface. A program that only ends
 * because the library buffers small messages then hangs at once, rather
 * than on another library or a larger message.
 *
 * Every rank says so on its standard error when it starts, so that a run
 * can tell the library was loaded.
 */
#include <mpi.h>
#include <stdio.h>

__attribute__((constructor)) static void announce(void)
{
    fputs("[every MPI_Send is synchronous]\n", stderr);
}

int MPI_Send(const void *buffer, int count, MPI_Datatype type, int destination, int tag,
             MPI_Comm communicator)
{
    return PMPI_Ssend(buffer, count, type, destination, tag, communicator);
}

/* The Fortran binding, as gfortran names it, which the library would
 * otherwise send through without calling MPI_Send. */
void mpi_send_(void *buffer, MPI_Fint *count, MPI_Fint *type, MPI_Fint *destination, MPI_Fint *tag,
               MPI_Fint *communicator, MPI_Fint *error)
{
    *error = PMPI_Ssend(buffer, *count, PMPI_Type_f2c(*type), *destination, *tag,
                        PMPI_Comm_f2c(*communicator));
}
