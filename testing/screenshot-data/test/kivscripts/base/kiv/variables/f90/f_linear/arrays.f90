! The arrays of the f_linear test, and a routine that prints them.
module arrays
  implicit none
  integer :: iarr1d(10)
  integer :: iarr2d(3, 4)
contains
  subroutine show_arrays()
    integer :: i
    print *, iarr1d
    do i = 1, 3
      print *, iarr2d(i, :)
    end do
  end subroutine show_arrays
end module arrays
