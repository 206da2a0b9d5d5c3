!codeseg
start: nop
jmp start
frob
!endseg
