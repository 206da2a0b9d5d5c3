!codeseg
nop
ret
