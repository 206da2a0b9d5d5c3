; Sum of a table
!stackseg 40h
!dataseg
table   1 2 3                   ; three bytes
count   ?1
!codeseg
start:  mov ax,ia               ; the table's address
next:
        ld al
        inc ia                  ; next byte
        jne next
  Bad Line
        ; done
        ret
!endseg
  anything here stays
