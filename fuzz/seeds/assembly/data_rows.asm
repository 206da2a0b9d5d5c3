!dataseg
eight 1 2 3 4 5 6 7 8
nine 1 2 3 4 5 6 7 8 9
sixteen 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16
wide -1 300 7fh 12co ?3 1010n
!codeseg
top: mov ax,ia
jne top
je eight
ret
