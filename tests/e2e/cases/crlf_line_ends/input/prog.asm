!STACKSEG 10H
!CodeSeg
  Start : MOV AX , IA ; set
	JMP Start
!EndSeg
