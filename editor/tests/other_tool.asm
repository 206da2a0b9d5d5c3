section .text
mov eax, 1
