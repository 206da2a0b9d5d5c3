; errors.asm - deliberate errors, one of each kind that a source can hold.
;
; kelm assembles what it can, writes errors.bin all the same, prints that it
; found 5 errors and writes errors.err, one line per error. The errors of the
; second pass (missing labels) come first, then those of the first pass from
; the last line up:
;
;   line 26  missing label        "jne lop": no label lop (it is called loop)
;   line 25  bad command          "mov al,5": there are no immediate operands
;   line 20  bad data description "buffer" has a name but no values
;   line 19  bad number           1012n: 2 is no binary digit
;   line 14  unknown definition   "org" is no directive

org 100h                        ; outside the sections only directives stand
!stackseg 20h

!dataseg
vals    1 2 3
mask    1012n                   ; stores nothing and defines no label
buffer

!codeseg
start:  mov ax,ia
loop:   inc ia
        mov al,5                ; the label loop stays defined
        jne lop                 ; the jump is kept, with a meaningless displacement
        ret
!endseg
