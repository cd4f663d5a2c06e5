! slow.f90: every rank sums a large array with a long stride, a loop whose
! loads nearly all miss the cache, then the ranks add their sums round a ring.
! Built with: mpif90 -O2 -g -o slow slow.f90
! Run with:   mpirun -n 3 ./slow [steps]
program slow
    use mpi
    implicit none
    integer, parameter :: n = 16000000
    real(kind=8), allocatable :: a(:)
    real(kind=8) :: part(1024), sums(1024), check, start
    integer :: ierr, rank, ranks, step, steps, i
    a = [(1.0d0 / real(i, 8), i = 1, n)]
    call argument(40, steps)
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

! Adds up the ranks' partial sums round the ring: in each of nprocs - 1
! rounds every rank passes what it holds to the next rank and takes what
! the rank before it passed, so that it ends with every rank's sums.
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
    do round = 1, nprocs - 1
        if (mod(rank, 2) == 0) call MPI_Send(outgoing, 1024, MPI_DOUBLE_PRECISION, next, round, MPI_COMM_WORLD, ierr)
        ! Even ranks send first and odd ranks receive first, so every send
        ! meets a receive: MPI need not buffer the 8 KiB. Each receive waits
        ! for the rank before, so the slowest stride loop holds up the rest.
        call MPI_Recv(incoming, 1024, MPI_DOUBLE_PRECISION, previous, round, &
                      MPI_COMM_WORLD, status, ierr)
        if (mod(rank, 2) == 1) call MPI_Send(outgoing, 1024, MPI_DOUBLE_PRECISION, next, round, MPI_COMM_WORLD, ierr)
        total = total + incoming
        outgoing = incoming
    end do
end subroutine exchange

! Sums every width-th element of the array into 1024 bins from each offset
! in turn, and scales the bins after each offset: the loads jump by the
! width, a prime of about 32 KiB, so nearly every one misses the cache.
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

! The program's one argument, the number of steps, or the default without
! one: a short run, as `mpirun -n 3 ./slow 2`, checks that the program works.
subroutine argument(default, steps)
    implicit none
    integer, intent(in) :: default
    integer, intent(out) :: steps
    character(len=32) :: text
    integer :: status
    steps = default
    if (command_argument_count() == 0) return
    call get_command_argument(1, text)
    read(text, *, iostat=status) steps
    if (status /= 0 .or. steps < 1 .or. command_argument_count() > 1) then
        print '(a)', 'usage: slow [steps]'
        stop 1
    end if
end subroutine argument
