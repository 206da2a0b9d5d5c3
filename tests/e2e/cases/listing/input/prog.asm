!stackseg 80h
!dataseg
tab 1 2 3 4 5 6 7 8 9 0ah
cnt 7
!codeseg
start: mov ax,ia
nop
je done
jmp start
done: ret
ld cx
!endseg
