!codeseg
nop
