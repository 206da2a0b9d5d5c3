nop
	MOV  AX , IA ; a comment
ret!dataseg
