org 5
!stackseg 20h
!dataseg
hello 1
offset 2
buf ?4
bad 1012n
!codeseg
back: jne next
jmp back
jmpa far
je back
jc back
jnc back
ja back
jb back
next: mov al,5
add ax,bx
mov  bx , ax ; fine
nop
!endseg
mov ax,bx
