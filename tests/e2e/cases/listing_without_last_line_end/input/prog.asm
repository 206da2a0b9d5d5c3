!codeseg
nop
!endseg