-- Neovim's own language client attached to kelm-lsp as the manual sets it up: the manual's
-- `lua` block under its Neovim heading runs as it stands, with kelm-lsp on PATH and kelm's
-- Vim files (the filetype) on the runtime path. The diagnostics are read back through
-- Neovim's API, and the keys the manual maps are pressed: K shows the hover, gd goes to the
-- definition that the jumps use; a label's places are highlighted, and the client's own
-- formatting command lays the source out. Run headless:
--   PATH=build:$PATH KELM_MANUAL=doc/manual.md KELM_VIM_FILES=editor/vim KELM_SOURCE=labels.asm \
--     nvim --headless -u NONE -i NONE -n -c "luafile neovim_test.lua"
-- Ends Neovim with status 0 when every check holds, 1 with the failures on standard error.
local failures = {}
local function check(condition, what)
  if not condition then
    table.insert(failures, what)
  end
end

local function finish()
  if #failures == 0 then
    vim.cmd('qall!')
  else
    io.stderr:write(table.concat(failures, '\n') .. '\n')
    vim.cmd('cquit 1')
  end
end

-- The first `lua` block after the manual's Neovim heading.
local function manualLines()
  local text = table.concat(vim.fn.readfile(os.getenv('KELM_MANUAL')), '\n')
  local heading = text:find('\n#+ Neovim\n')
  assert(heading, 'the manual has no Neovim heading')
  local block = text:match('\n```lua\n(.-)\n```', heading)
  assert(block, 'the manual has no lua block for Neovim')
  return block
end

-- The text of the floating windows open now (the hover's).
local function floatingText()
  local lines = {}
  for _, window in ipairs(vim.api.nvim_list_wins()) do
    if vim.api.nvim_win_get_config(window).relative ~= '' then
      local buffer = vim.api.nvim_win_get_buf(window)
      vim.list_extend(lines, vim.api.nvim_buf_get_lines(buffer, 0, -1, false))
    end
  end
  return table.concat(lines, '\n')
end

local ok, problem = pcall(function()
  vim.opt.runtimepath:append(os.getenv('KELM_VIM_FILES'))
  assert(loadstring(manualLines()))()
  vim.cmd('filetype on')
  local directory = vim.fn.tempname()
  vim.fn.mkdir(directory)
  local source = directory .. '/labels.asm'
  vim.fn.writefile(vim.fn.readfile(os.getenv('KELM_SOURCE'), 'b'), source, 'b')
  vim.cmd('edit ' .. vim.fn.fnameescape(source))
  local buffer = vim.api.nvim_get_current_buf()
  check(vim.bo[buffer].filetype == 'kelm', 'filetype: ' .. vim.bo[buffer].filetype)

  local arrived = vim.wait(20000, function() return #vim.diagnostic.get(buffer) >= 2 end, 50)
  check(arrived, 'no diagnostics arrived')
  local diagnostics = vim.diagnostic.get(buffer)
  table.sort(diagnostics, function(a, b) return a.lnum < b.lnum end)
  -- Line 2 (from 0) defines `loop` again; line 4 jumps to a label defined nowhere, whose name
  -- " jmp nowhere" has from column 5.
  check(#diagnostics == 2, 'expected 2 diagnostics, got ' .. #diagnostics)
  if #diagnostics == 2 then
    check(diagnostics[1].lnum == 2 and diagnostics[1].severity == vim.diagnostic.severity.WARN,
          'first diagnostic: ' .. diagnostics[1].message)
    check(diagnostics[2].lnum == 4 and diagnostics[2].col == 5, 'second diagnostic misplaced')
    check(diagnostics[2].message == 'Метка отсутсвует (missing label)',
          'second message: ' .. diagnostics[2].message)
    check(diagnostics[2].severity == vim.diagnostic.severity.ERROR, 'second is no error')
  end

  -- K on the jump of line 3 (from 0): its hover, in a floating window.
  vim.api.nvim_win_set_cursor(0, { 4, 6 })
  vim.api.nvim_feedkeys('K', 'x', false)
  local shown = vim.wait(20000, function()
    return floatingText():find('target address 0001h, lands on line 3', 1, true) ~= nil
  end, 50)
  check(shown, 'K showed: ' .. floatingText())

  -- gd goes to the later definition of `loop` (line 3, from 1), the one the jumps use.
  for _, window in ipairs(vim.api.nvim_list_wins()) do
    if vim.api.nvim_win_get_config(window).relative ~= '' then
      vim.api.nvim_win_close(window, true)
    end
  end
  vim.api.nvim_win_set_cursor(0, { 4, 6 })
  vim.api.nvim_feedkeys('gd', 'x', false)
  local moved = vim.wait(20000, function() return vim.api.nvim_win_get_cursor(0)[1] ~= 4 end, 50)
  check(moved and vim.api.nvim_win_get_cursor(0)[1] == 3,
        'gd went to line ' .. vim.api.nvim_win_get_cursor(0)[1])

  -- The highlight of `loop` under the cursor: its two definitions and its jump.
  vim.api.nvim_win_set_cursor(0, { 4, 6 })
  vim.lsp.buf.document_highlight()
  local references = vim.api.nvim_create_namespace('vim_lsp_references')
  local highlighted = vim.wait(20000, function()
    return #vim.api.nvim_buf_get_extmarks(buffer, references, 0, -1, {}) == 3
  end, 50)
  check(highlighted, 'highlights: ' .. #vim.api.nvim_buf_get_extmarks(buffer, references, 0, -1, {}))
  vim.lsp.buf.clear_references()

  -- The client's own formatting command: kelm-fmt's layout, the line with an error as written.
  if vim.lsp.buf.format then
    vim.lsp.buf.format({ timeout_ms = 20000 })
  else
    vim.lsp.buf.formatting_sync(nil, 20000)
  end
  local laidOut = table.concat(vim.api.nvim_buf_get_lines(buffer, 0, -1, false), '\n')
  local expected = table.concat({ '!codeseg', 'loop:   inc ia', 'loop:   dec ia',
                                  '        jne loop', ' jmp nowhere', '        ret' }, '\n')
  check(laidOut == expected, 'formatted: ' .. laidOut)

  -- The server is told the encoding each buffer is saved in: a file read as code page 866
  -- starts its client with "cp866", the UTF-8 one with Neovim's default ('', UTF-8).
  local function encodingTold(buffer)
    for _, client in pairs(vim.lsp.buf_get_clients(buffer)) do
      return client.config.init_options.encoding
    end
  end
  check(encodingTold(buffer) == 'utf-8' or encodingTold(buffer) == '',
        'the UTF-8 buffer told ' .. tostring(encodingTold(buffer)))
  local cp866 = directory .. '/cp866.asm'
  vim.fn.writefile({ '!codeseg', '; \x8a\xae\xac\xac\xa5\xad\xe2\xa0\xe0\xa8\xa9', 'ret' }, cp866, 'b')
  vim.cmd('edit ++enc=cp866 ' .. vim.fn.fnameescape(cp866))
  local other = vim.api.nvim_get_current_buf()
  vim.wait(20000, function() return encodingTold(other) ~= nil end, 50)
  check(encodingTold(other) == 'cp866', 'the code page 866 buffer told ' .. tostring(encodingTold(other)))

  for _, client in pairs(vim.lsp.get_active_clients()) do
    client.stop()
  end
  vim.fn.delete(directory, 'rf')
end)
check(ok, tostring(problem))
finish()
