!dataseg
a ?65000
b ?600
c 1 2
d ?533
e 9
f ?0
!codeseg
nop
jmp b
jmp e
!endseg
