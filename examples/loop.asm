; loop.asm - a loop over a table of data, with jumps in every direction.
;
; The program walks the table 'values' with the index register ia, keeps the
; largest value met so far in bl, counts down in ib, and stores the result.
; kelm only translates: each comment gives the code address of its statement
; and the bytes kelm makes of it. A jump is two bytes, its opcode and its
; displacement: the label's address minus the address just behind the jump.

!stackseg 20h                   ; 32 bytes of stack

!dataseg
values  3 1 4 1 5 9 2 6         ; data addresses 0 to 7
count   10o                     ; 8, in octal, at data address 8
result  ?2                      ; two bytes of 0 at 9 and 10

!codeseg
start:  mov ax,ia               ; 0000  45 03
        mov bx,ax               ; 0002  44
again:  ld al                   ; 0003  85     the next value
        cmp al,bl               ; 0004  c9
        jb smaller              ; 0005  c7 01  forwards: 8 - 7 = 1
        MOV BL , AL             ; 0007  31     case and blanks do not matter
smaller:                        ;              a label alone names the next statement
        inc ia                  ; 0008  2f
        dec ib                  ; 0009  3a
        jne again               ; 000a  c2 f7  backwards: 3 - 0ch = -9
        jmp store               ; 000c  c0 00  to the very next statement: 0
store:  uld bl                  ; 000e  95
halt:   jmp halt                ; 000f  c0 fe  to itself: 0fh - 11h = -2
!endseg
