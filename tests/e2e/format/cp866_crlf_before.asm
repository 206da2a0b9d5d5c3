!CodeSeg
Метка :  NOP ; Комментарий
	JMP Метка
!ENDSEG