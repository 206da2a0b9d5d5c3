frob
!stackseg 12x
!dataseg
only
bad 9 zz 4
big ?65535
more ?2
!codeseg
x:frob
jmp nowhere
!endseg
