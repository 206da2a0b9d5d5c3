; Sum of a table
  !STACKSEG   40H
!DataSeg
Table 1 2 3   ; three bytes
  Count	?1
!CODESEG
Start :	MOV AX , IA   ; the table's address
Next:
	LD AL
   inc  IA ; next byte
	JNE Next
  Bad Line
	; done
RET
!endseg
  anything here stays
