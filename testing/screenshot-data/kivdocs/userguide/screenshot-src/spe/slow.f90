! slow.f90, as built for the SPE pictures: each rank sums a large array with
! a long stride, whose loads nearly all miss the level 1 data cache and walk
! the page tables (the SPE tables count both); the ranks add up round a ring.
! Built with: mpif90 -O2 -g -o slow_f slow.f90
! Run with:   mpirun -n 2 ./slow_f [steps]
program slow
    use mpi
    implicit none
    integer, parameter :: n = 16000000
    real(kind=8), allocatable :: a(:)
    real(kind=8) :: partial(1024), total(1024), check, start
    integer :: ierr, rank, nprocs, step, steps
    call argument(40, steps)
    call MPI_Init(ierr)
    call MPI_Comm_rank(MPI_COMM_WORLD, rank, ierr)
    call MPI_Comm_size(MPI_COMM_WORLD, nprocs, ierr)
    allocate(a(n))
    call init(a, n, rank)
    start = MPI_Wtime()

    ! Each step sums the array with the stride, then adds the ranks' sums
    ! together round the ring and checks that every rank got the same.
    do step = 1, steps
        if (rank == 0 .and. mod(step, 10) == 0) then
            print '(a, i0, a, f8.2, a)', 'step ', step, ' after ', &
                MPI_Wtime() - start, ' s'
        end if
        ! Every rank starts from its own place in the array.
        check = 0.0d0
        call stride(a(1 + rank:), n - rank, partial)
        partial = partial / real(n / 1024, 8)
        call exchange(partial, total, rank, nprocs)
        call MPI_Allreduce(sum(total), check, 1, MPI_DOUBLE_PRECISION, MPI_SUM, &
                           MPI_COMM_WORLD, ierr)
        check = check / nprocs
    end do

    if (rank == 0) print '(a, es14.7, a, f8.2, a)', 'checksum: ', check, &
        ', time: ', MPI_Wtime() - start, ' s'
    deallocate(a)
    call MPI_Finalize(ierr)
end program slow

! The array's values follow from their place and the rank, so every run
! sums the same numbers.
subroutine init(a, n, rank)
    implicit none
    integer, intent(in) :: n, rank
    real(kind=8), intent(out) :: a(n)
    integer :: i
    do i = 1, n
        a(i) = 1.0d0 / real(i + rank, 8)
        ! Every 64th value stands out, one a cache line.
        if (mod(i, 64) == 0) a(i) = 2.0d0 * a(i)
    end do
end subroutine init

! Adds up the ranks' partial sums round the ring, as in examples/slow.f90.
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

! Sums every width-th element of the array into 1024 bins, once from each
! offset. The loads jump by the width, 4099 doubles or about 32 KiB:
!  - every load is of a new cache line, and the line is gone again by the
!    time the next offset comes near it, so each one refills the level 1
!    data cache;
!  - every load is of a page eight pages past the last, which the TLB no
!    longer holds, so the load waits for a walk of the page tables as well.
! Reading the array in order instead, and keeping 1024 sums per offset in
! a small table, takes a fraction of the time.
! The SPE tables show both costs on the line of the load: the refills of
! the level 1 data cache, and the walks of the page tables. The line that
! picks the bin costs little by comparison: its work is in registers. The
! scaling after the inner loop touches the 1024 sums alone, which stay in
! the cache from one offset to the next.
!
! A profile of this build with the sampler's SPE events on opens the
! source at the load, the line with most refills; the line's glyphs give
! the share of each event there.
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
            ! The load of a(i) is the one that misses.
            partial(bin) = partial(bin) + a(i)**2
        end do
        partial = partial * 0.999999d0
    end do
end subroutine stride

! The one argument: the number of steps, or the default;
! a short run, as `mpirun -n 2 ./slow_f 2`, checks it works.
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
        print '(a)', 'usage: slow_f [steps]'
        stop 1
    end if
end subroutine argument
