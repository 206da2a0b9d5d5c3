!codeseg
nop
!endseg
