! slow.f90: every rank sums a large array with a long stride, then the
! ranks add up their partial sums round a ring. Nearly every load of the
! stride loop misses the cache, and that loop takes most of the run.
! Built with: mpif90 -O2 -g -o slow slow.f90
program slow
    use mpi
    implicit none
    integer, parameter :: n = 16000000, steps = 40
    real(kind=8), allocatable :: a(:)
    real(kind=8) :: part(1024), sums(1024), check, start
    integer :: ierr, rank, ranks, step, i
    a = [(1.0d0 / real(i, 8), i = 1, n)]

    call MPI_Init(ierr)
    call MPI_Comm_rank(MPI_COMM_WORLD, rank, ierr)
    call MPI_Comm_size(MPI_COMM_WORLD, ranks, ierr)
    if (rank == 0) print '(a, i0, a)', 'slow: ', ranks, ' processes'
    start = MPI_Wtime()

    ! Each step sums the array with the stride, then adds the ranks' sums
    ! together round the ring and checks that every rank got the same.
    do step = 1, steps
        if (rank == 0 .and. mod(step, 10) == 0) then
            print '(a, i0, a, f8.2, a)', 'step ', step, ' after ', &
                MPI_Wtime() - start, ' s'
        end if
        ! Every rank starts from its own place in the array, so that the
        ! ranks read different lines of memory.
        check = 0.0d0
        call stride(a, n, rank, part)
        call exchange(part, sums, rank, ranks)
        call MPI_Allreduce(sum(sums), check, 1, MPI_DOUBLE_PRECISION, MPI_SUM, &
                           MPI_COMM_WORLD, ierr)
    end do

    if (rank == 0) then
        print '(a, es14.7)', 'checksum: ', check / ranks
        print '(a, f8.2, a)', 'time: ', MPI_Wtime() - start, ' s'
    end if
    deallocate(a)
    call MPI_Finalize(ierr)
end program slow

! Adds up the ranks' partial sums round the ring: in each round every rank
! sends what it holds to the next rank and takes what the rank before it
! sent. The last round brings each rank its own sums back.
subroutine exchange(partial, total, rank, nprocs)
    use mpi
    implicit none
    real(kind=8), intent(in) :: partial(1024)
    real(kind=8), intent(out) :: total(1024)
    integer, intent(in) :: rank, nprocs
    real(kind=8) :: outgoing(1024), incoming(1024)
    integer :: round, next, previous, ierr, status(MPI_STATUS_SIZE)
    next = mod(rank + 1, nprocs)
    previous = mod(rank + nprocs - 1, nprocs)
    total = partial
    outgoing = partial
    do round = 1, nprocs
        call MPI_Send(outgoing, 1024, MPI_DOUBLE_PRECISION, next, round, MPI_COMM_WORLD, ierr)
        ! Every rank sends before it receives: the 8 KiB messages are
        ! buffered, but each receive waits for the rank before, so the
        ! slowest rank's stride loop holds the others up here.
        call MPI_Recv(incoming, 1024, MPI_DOUBLE_PRECISION, previous, round, &
                      MPI_COMM_WORLD, status, ierr)
        if (round < nprocs) total = total + incoming
        outgoing = incoming
    end do
end subroutine exchange

! Sums every width-th element of the array into 1024 bins, once from each
! offset: the loads jump by the width, so nearly every one misses the
! cache, and the bins are scaled once for every offset. The width is a
! prime, so that the offsets never meet the same elements.
subroutine stride(a, n, rank, partial)
    implicit none
    integer, intent(in) :: n, rank
    real(kind=8), intent(in) :: a(n)
    real(kind=8), intent(out) :: partial(1024)
    integer, parameter :: width = 4099
    integer :: offset, i, bin
    partial = 0.0d0
    do offset = 1, width
        do i = offset + rank, n, width
            ! The bins follow the low bits of the index.
            bin = iand(i, 1023) + 1
            partial(bin) = partial(bin) + a(i) * a(i)
        end do
        ! The sums are scaled down as they grow, to keep them in range
        ! over a long run.
        partial = partial * 0.999999d0
    end do
end subroutine stride
