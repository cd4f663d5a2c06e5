! slow.f90 with Caliper regions, which the profiler shows beside its samples:
! "compute" holds the stride loop and the exchange, each a region as well.
! Built with: mpif90 -O2 -g -o slow slow.f90 -lcaliper
! Run with:   mpirun -n 3 ./slow [steps]
program slow
    use mpi
    use caliper_mod
    implicit none
    integer, parameter :: n = 16000000
    real(kind=8), allocatable :: a(:)
    real(kind=8) :: partial(1024), total(1024)
    integer :: ierr, rank, nprocs, step, steps
    call argument(40, steps)
    call MPI_Init(ierr)
    call MPI_Comm_rank(MPI_COMM_WORLD, rank, ierr)
    call MPI_Comm_size(MPI_COMM_WORLD, nprocs, ierr)
    call cali_begin_region('initialise')
    allocate(a(n))
    call init(a, n, rank)
    call cali_end_region('initialise')

    call cali_begin_region('compute')
    do step = 1, steps
        ! Every rank starts from its own place in the array, so that the
        ! ranks read different lines of memory.
        call cali_begin_region('stride')
        call stride(a(1 + rank:), n - rank, partial)
        call cali_end_region('stride')
        call cali_begin_region('exchange')
        call exchange(partial, total, rank, nprocs)
        call cali_end_region('exchange')
    end do
    call cali_end_region('compute')

    call cali_begin_region('finalise')
    call output(total, rank)
    deallocate(a)
    call cali_end_region('finalise')
    call MPI_Finalize(ierr)
end program slow

! The array's values follow from their place and the rank.
subroutine init(a, n, rank)
    implicit none
    integer, intent(in) :: n, rank
    real(kind=8), intent(out) :: a(n)
    integer :: i
    do i = 1, n
        a(i) = 1.0d0 / real(i + rank, 8)
    end do
end subroutine init

! Adds up the ranks' partial sums round the ring, even ranks sending first.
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
        if (mod(rank, 2) == 0) call MPI_Send(outgoing, 1024, &
            MPI_DOUBLE_PRECISION, next, round, MPI_COMM_WORLD, ierr)
        call MPI_Recv(incoming, 1024, MPI_DOUBLE_PRECISION, &
                      previous, round, MPI_COMM_WORLD, status, ierr)
        if (mod(rank, 2) == 1) call MPI_Send(outgoing, 1024, &
            MPI_DOUBLE_PRECISION, next, round, MPI_COMM_WORLD, ierr)
        total = total + incoming
        outgoing = incoming
    end do
end subroutine exchange

! Sums every width-th element into 1024 bins from each offset: the loads miss.
subroutine stride(a, n, partial)
    implicit none
    integer, intent(in) :: n
    real(kind=8), intent(in) :: a(n)
    real(kind=8), intent(out) :: partial(1024)
    integer, parameter :: width = 4099
    integer :: offset, i, bin
    partial = 0.0d0
    do offset = 1, width
        do i = offset, n, width
            bin = iand(i, 1023) + 1
            partial(bin) = partial(bin) + a(i) * a(i)
        end do
        partial = partial * 0.999999d0
    end do
end subroutine stride

! Rank 0 writes the sums to a file, one a line.
subroutine output(total, rank)
    implicit none
    real(kind=8), intent(in) :: total(1024)
    integer, intent(in) :: rank
    integer :: unit, bin
    if (rank /= 0) return
    open(newunit=unit, file='slow.out', status='replace', action='write')
    do bin = 1, 1024
        write(unit, '(i4, es24.15)') bin, total(bin)
    end do
    close(unit)
end subroutine output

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
