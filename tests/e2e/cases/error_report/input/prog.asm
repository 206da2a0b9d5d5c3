!dataseg
a 1
b zz
!codeseg
nop
nop
nop
nop
jmp nowhere
nop
frob
!endseg
