! f_linear: arrays of one and two dimensions laid out in memory one after
! the other, for the variable views.
program f_linear
  use arrays
  implicit none
  integer :: i, j

  do i = 1, 10
    iarr1d(i) = i
  end do
  do j = 1, 4
    do i = 1, 3
      iarr2d(i, j) = 10 * i + j
    end do
  end do
  call show_arrays()
end program f_linear
