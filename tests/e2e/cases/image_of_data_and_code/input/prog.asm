!dataseg
d 1 2 1ffh
!codeseg
l: nop
mov ax,ia
jmp l
!endseg
