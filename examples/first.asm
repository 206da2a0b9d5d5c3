; first.asm - a first program for kelm.
;
; Assemble it with   kelm first.asm /l
; to get first.bin, the image, and first.lst, the listing.

!stackseg 40h                 ; 64 bytes of stack

!dataseg
table 1 2 3 4 5 6 7 8 9 0ah   ; ten bytes: a listing row of eight, and two more
limit 0ffh                    ; numbers may be hexadecimal (h), octal (o) or binary (n)
mask  1010n
spare ?4                      ; four bytes reserved, each 0

!codeseg
start:  mov ax,ia             ; the operands are part of the instruction's text
next:   inc ia
        ld al
        cmp al,bl
        jne next              ; a jump backwards ...
        je done               ; ... and one forwards
        call ia
done:   ret
!endseg
