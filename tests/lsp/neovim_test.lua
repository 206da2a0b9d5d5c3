-- Neovim's own language client attached to kelm-lsp on a source with errors: the
-- diagnostics and a hover read back through Neovim's API. Run headless:
--   KELM_LSP=path/kelm-lsp KELM_SOURCE=path/prog.asm nvim --headless -u NONE -i NONE -n -c "luafile neovim_test.lua"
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

local ok, problem = pcall(function()
  vim.cmd('edit ' .. vim.fn.fnameescape(os.getenv('KELM_SOURCE')))
  local buffer = vim.api.nvim_get_current_buf()
  local client = vim.lsp.start_client({ name = 'kelm-lsp', cmd = { os.getenv('KELM_LSP') } })
  check(client ~= nil, 'the client did not start')
  vim.lsp.buf_attach_client(buffer, client)

  local arrived = vim.wait(20000, function() return #vim.diagnostic.get(buffer) >= 2 end, 50)
  check(arrived, 'no diagnostics arrived')
  local diagnostics = vim.diagnostic.get(buffer)
  table.sort(diagnostics, function(a, b) return a.lnum < b.lnum end)
  -- Line 4 (from 0) jumps to a label defined nowhere, line 5 holds no statement.
  check(#diagnostics == 2, 'expected 2 diagnostics, got ' .. #diagnostics)
  if #diagnostics == 2 then
    -- At the label's name: " jmp nowhere" has it from column 5.
    check(diagnostics[1].lnum == 4 and diagnostics[1].col == 5, 'first diagnostic misplaced')
    check(diagnostics[1].message == 'Метка отсутсвует (missing label)',
          'first message: ' .. diagnostics[1].message)
    check(diagnostics[1].severity == vim.diagnostic.severity.ERROR, 'first is no error')
    check(diagnostics[2].lnum == 5 and diagnostics[2].message == 'Неверная команда (bad command)',
          'second diagnostic: ' .. diagnostics[2].message)
  end

  -- The hover on the jump of line 3: at address 3, back to next at 2.
  local params = { textDocument = vim.lsp.util.make_text_document_params(buffer),
                   position = { line = 3, character = 2 } }
  local responses = vim.lsp.buf_request_sync(buffer, 'textDocument/hover', params, 20000)
  local text = ''
  for _, response in pairs(responses or {}) do
    if response.result then
      text = text .. response.result.contents.value
    end
  end
  check(text:find('code address 0003h, bytes C2 FD', 1, true) ~= nil, 'hover: ' .. text)
  check(text:find('target address 0002h, lands on line 3', 1, true) ~= nil, 'hover: ' .. text)

  vim.lsp.stop_client(client)
end)
check(ok, tostring(problem))
finish()
