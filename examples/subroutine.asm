; subroutine.asm - a subroutine, called with "call ia" and left with "ret".
;
; A statement is one fixed text of the instruction table, so there is no
; "call <label>": the program calls the code address that the index register
; ia holds. kelm has no expressions either, so that address is written as a
; number in the data word 'entry'; the listing shows every address to copy.
; Each comment gives the code address of its statement and its bytes.

!stackseg 10h                   ; 16 bytes: return addresses and saved words

!dataseg
entry   9 0                     ; the code address of 'double', low byte first

!codeseg
main:   mov ax,[bx]             ; 0000  b7 02  ax = entry, at data address 0
        mov ia,ax               ; 0002  65     ia = the address of double
        mov ax,fx               ; 0003  40     the number to double
        call ia                 ; 0004  cf     ax = 2 * ax
        call ia                 ; 0005  cf     and again: four times the number
        mov fx,ax               ; 0006  37
halt:   jmp halt                ; 0007  c0 fe  stay here

; double: ax = ax + ax; bx is kept for the caller.
double: push bx                 ; 0009  db
        mov fx,ax               ; 000a  37
        mov bx,ax               ; 000b  44
        add fx,bx               ; 000c  5b
        mov ax,fx               ; 000d  40
        pop bx                  ; 000e  de
        ret                     ; 000f  d9
!endseg
