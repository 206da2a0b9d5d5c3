!codeseg
nop
ret