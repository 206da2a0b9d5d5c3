!codeseg
Метка:  nop                     ; Комментарий
        jmp Метка
!endseg