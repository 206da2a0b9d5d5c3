" Loads the Vim files of editor/vim as an installed Vim does, and checks the highlight
" group at sample places of the examples, and that kelm's listings and reports are read as
" code page 866. Run by CTest:
"   vim -Nu NONE -i NONE -n -es --cmd "let g:kelm_editor = '...'"
"       --cmd "let g:kelm_examples = '...'" --cmd "let g:kelm_cases = '...'" -S vim_test.vim
set encoding=utf-8
scriptencoding utf-8
let &runtimepath = g:kelm_editor . '/vim,' . &runtimepath
let v:errmsg = ''
filetype on
syntax on
let v:errors = []

" The syntax group of the text in the first line that holds the line text.
function! s:GroupAt(line, text) abort
  let l:number = search('\V' . escape(a:line, '\'), 'nw')
  let l:column = stridx(getline(l:number), a:text) + 1
  if l:number == 0 || l:column == 0
    call add(v:errors, 'no "' . a:text . '" in a line "' . a:line . '" of ' . expand('%'))
    return ''
  endif
  return synIDattr(synID(l:number, l:column, 1), 'name')
endfunction

function! s:Expect(group, line, text) abort
  call assert_equal(a:group, s:GroupAt(a:line, a:text), '"' . a:text . '" in "' . a:line . '"')
endfunction

execute 'edit ' . fnameescape(g:kelm_examples . '/loop.asm')
call assert_equal('kelm', &filetype)
call assert_equal('', v:errmsg, 'loading the syntax file')
call s:Expect('kelmComment', '; loop.asm', '; loop.asm')
call s:Expect('kelmDirective', '!stackseg 20h', '!stackseg')
call s:Expect('kelmNumber', '!stackseg 20h', '20h')
call s:Expect('kelmDirective', '!dataseg', '!dataseg')
call s:Expect('kelmNumber', 'values  3 1 4', '3')
call s:Expect('kelmNumber', 'count   10o', '10o')
call s:Expect('kelmNumber', 'result  ?2', '2')
call s:Expect('kelmLabel', 'start:  mov ax,ia', 'start')
call s:Expect('kelmMnemonic', 'start:  mov ax,ia', 'mov')
call s:Expect('kelmRegister', 'start:  mov ax,ia', 'ia')
call s:Expect('kelmComment', 'start:  mov ax,ia', '; 0000')
call s:Expect('kelmJump', 'jb smaller', 'jb')
call s:Expect('kelmMnemonic', 'MOV BL , AL', 'MOV')
call s:Expect('kelmRegister', 'MOV BL , AL', 'AL')
call s:Expect('kelmLabel', 'smaller:', 'smaller')
call s:Expect('kelmJump', 'halt:   jmp halt', 'jmp')
call s:Expect('kelmDirective', '!endseg', '!endseg')

execute 'edit ' . fnameescape(g:kelm_examples . '/first.asm')
call s:Expect('kelmNumber', 'limit 0ffh', '0ffh')
call s:Expect('kelmNumber', 'mask', '1010n')

" Names are no numbers, every jump form is coloured with its target, and what kelm refuses
" is shown as an error, as the TextMate grammar marks it: a line outside the sections, a
" statement with operands its instruction does not take, a number with a wrong digit.
" The files the test reads are all in the repository: it writes none, so that no state of
" the machine's disk or memory beyond Vim's own can fail it.
" [group, or the highlight it is shown as; line; text]
let s:names = g:kelm_editor . '/tests/names.asm'
execute 'edit ' . fnameescape(s:names)
call assert_equal('kelm', &filetype, 'a source of names')
for [s:group, s:line, s:text] in [
      \ ['Error', 'org 5', 'org'], ['Error', 'org 5', '5'],
      \ ['kelmDirective', '!stackseg 20h', '!stackseg'], ['kelmNumber', '!stackseg 20h', '20h'],
      \ ['kelmDataLabel', 'hello 1', 'hello'], ['kelmNumber', 'hello 1', '1'],
      \ ['kelmDataLabel', 'offset 2', 'offset'], ['kelmNumber', 'offset 2', '2'],
      \ ['kelmReservation', 'buf ?4', '?'], ['kelmNumber', 'buf ?4', '4'],
      \ ['Error', 'bad 1012n', '1012n'],
      \ ['kelmJump', 'back: jne next', 'jne'], ['kelmJumpTarget', 'back: jne next', 'next'],
      \ ['kelmJump', 'jmp back', 'jmp'], ['kelmJumpTarget', 'jmp back', 'back'],
      \ ['kelmJump', 'jmpa far', 'jmpa'], ['kelmJumpTarget', 'jmpa far', 'far'],
      \ ['kelmJump', 'je back', 'je'], ['kelmJump', 'jc back', 'jc'],
      \ ['kelmJump', 'jnc back', 'jnc'], ['kelmJump', 'ja back', 'ja'],
      \ ['kelmJump', 'jb back', 'jb'], ['kelmJumpTarget', 'jb back', 'back'],
      \ ['kelmLabel', 'next: mov al,5', 'next'], ['Error', 'next: mov al,5', 'mov'],
      \ ['Error', 'add ax,bx', 'add'], ['kelmMnemonic', 'mov  bx , ax ; fine', 'mov'],
      \ ['kelmRegister', 'mov  bx , ax ; fine', 'bx'], ['kelmMnemonic', 'nop', 'nop'],
      \ ['Comment', 'mov ax,bx', 'mov']]
  let s:number = search('\V\^' . escape(s:line, '\') . '\$', 'nw')
  let s:column = stridx(getline(s:number), s:text) + 1
  let s:id = synID(s:number, s:column, 1)
  call assert_equal(s:group, synIDattr(s:group =~# '^kelm' ? s:id : synIDtrans(s:id), 'name'),
        \ '"' . s:text . '" in "' . s:line . '"')
endfor

" A listing and a report of kelm: code page 866, the filetype kelmlst.
for [s:output, s:first] in [['errors.lst', '^Кросс-ассемблер версия 2.0'],
      \ ['errors.err', '^Строка 26 Ошибка : Метка отсутсвует']]
  execute 'edit ' . fnameescape(g:kelm_cases . '/example_errors/expected/' . s:output)
  call assert_equal('cp866', &fileencoding, s:output)
  call assert_equal('kelmlst', &filetype, s:output)
  call assert_match(s:first, getline(1), s:output)
  call s:Expect('kelmlstError', 'Ошибка : Метка отсутсвует', 'Ошибка')
endfor
" Files of other programs keep their own reading.
let s:other = g:kelm_editor . '/tests/other_tool'
execute 'edit ' . fnameescape(s:other . '.lst')
call assert_notequal('kelmlst', &filetype, 'a .lst of another tool')
call assert_notequal('cp866', &fileencoding, 'a .lst of another tool')
execute 'edit ' . fnameescape(s:other . '.asm')
call assert_notequal('kelm', &filetype, 'an .asm of another assembler')

" Each syntax group is shown as the highlight group of its kind.
for [s:group, s:shown] in [['kelmComment', 'Comment'], ['kelmDirective', 'PreProc'],
      \ ['kelmNumber', 'Number'], ['kelmLabel', 'Label'], ['kelmMnemonic', 'Statement'],
      \ ['kelmRegister', 'Identifier'], ['kelmJump', 'Conditional'],
      \ ['kelmDataLabel', 'Label'], ['kelmJumpTarget', 'Label'], ['kelmError', 'Error'],
      \ ['kelmReservation', 'Operator'], ['kelmUnread', 'Comment'], ['kelmlstError', 'Error']]
  call assert_match('links to ' . s:shown, execute('highlight ' . s:group), s:group)
endfor

call assert_equal('', v:errmsg, 'no error message')
if empty(v:errors)
  qall!
endif
call writefile(v:errors, '/dev/stdout')
cquit!
