!codeseg
nop
mov ax,ia
!endseg
