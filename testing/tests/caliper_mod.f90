! A stand-in for the Caliper library's Fortran module, of the calls that the
! Caliper example makes: tst_exampleprograms builds and runs the example
! against it where the library is not installed. It only checks that every
! region that ends is the innermost one open, as Caliper demands. Not shipped.
module caliper_mod
    implicit none
    private
    public :: cali_begin_region, cali_end_region
    character(len=64) :: open_regions(32)
    integer :: depth = 0
contains
    subroutine cali_begin_region(name)
        character(len=*), intent(in) :: name
        if (depth == size(open_regions)) error stop 'cali_begin_region: too many regions open'
        depth = depth + 1
        open_regions(depth) = name
    end subroutine cali_begin_region

    subroutine cali_end_region(name)
        character(len=*), intent(in) :: name
        if (depth == 0) then
            print '(3a)', 'cali_end_region: ', name, ' ends with no region open'
            error stop 1
        end if
        if (open_regions(depth) /= name) then
            print '(5a)', 'cali_end_region: ', name, ' ends inside ', trim(open_regions(depth)), &
                ', which is still open'
            error stop 1
        end if
        depth = depth - 1
    end subroutine cali_end_region
end module caliper_mod
