#pragma once

#include <map>
#include <string>

namespace kelm {

// The editor files of kelm's language, by their path under editor/, and their text:
//
//   vscode/syntaxes/kelm.tmLanguage.json  the TextMate grammar (VS Code, Sublime Text, ...)
//   vim/syntax/kelm.vim                   Vim's syntax of sources
//   vim/syntax/kelmlst.vim                Vim's syntax of listings and error reports
//   vim/ftdetect/kelm.vim                 Vim's filetypes; listings and reports read as CP866
std::map<std::string, std::string> editorFiles();

}  // namespace kelm
