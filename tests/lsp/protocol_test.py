"""The protocol of kelm-lsp driven by a test client: the life cycle, every request on a
small program whose addresses and bytes are worked out by hand, and the inputs a client
should never send.

    protocol_test.py [WINE] KELM_LSP      (WINE: the loader that runs kelm-lsp.exe)
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

from lsp_client import Client

COMMAND = sys.argv[1:]
# kelm-check, to compare with on the saved bytes (run as kelm-lsp is, under wine for a .exe).
CHECK = COMMAND[:-1] + [os.environ["KELM_CHECK"]] if os.environ.get("KELM_CHECK") else None
URI = "file:///tmp/prog.asm"

# Line numbers from 0, as the protocol counts them. The code: start at 0 (45 03), next at 2
# (2F), the jne at 3: displacement 2 - 3 - 2 = -3, bytes C2 FD; ret at 5 (D9).
PROGRAM = (
    "!dataseg\n"              # 0
    "vals 1 2 0ffh\n"         # 1: data 0..2
    "buf ?4\n"                # 2: data 3..6
    "!codeseg\n"              # 3
    "start: mov ax, ia\n"     # 4
    "next: inc ia\n"          # 5
    "        jne next ; loop\n"  # 6
    "        jmp nowhere\n"   # 7: missing label
    "        frob\n"          # 8: bad command
    "        ret\n"           # 9
)


def position(line, character):
    return {"line": line, "character": character}


def span(line, start, end):
    return {"start": position(line, start), "end": position(line, end)}


class Connection:
    """A client that has initialised the server."""

    def __init__(self, encoding=None):
        self.client = Client(COMMAND)
        params = {"processId": None, "rootUri": None, "capabilities": {}}
        if encoding is not None:
            params["initializationOptions"] = {"encoding": encoding}
        response = self.client.request("initialize", params)
        self.capabilities = response["result"]["capabilities"]
        self.client.notify("initialized", {})

    def open(self, text, uri=URI, version=1):
        self.client.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": "kelm", "version": version, "text": text}})
        return self.client.notification("textDocument/publishDiagnostics")

    def change(self, version, changes):
        """Sends a change; gives its two publications: kelm's errors with the warnings the
        change left alone, then the check's whole set."""
        self.client.notify("textDocument/didChange", {
            "textDocument": {"uri": URI, "version": version}, "contentChanges": changes})
        first = self.client.notification("textDocument/publishDiagnostics")
        final = self.client.notification("textDocument/publishDiagnostics")
        self.client.test.assertEqual((first["version"], final["version"]), (version, version))
        return first, final

    def ask(self, method, **params):
        params["textDocument"] = {"uri": URI}
        return self.client.request(method, params)

    def finish(self):
        self.client.request("shutdown")
        self.client.notify("exit")
        return self.client.wait()


class LifeCycleTest(unittest.TestCase):
    def test_initialise_open_change_shutdown_exit(self):
        connection = Connection()
        self.assertEqual(connection.capabilities["textDocumentSync"]["change"], 2)
        for provider in ("documentFormattingProvider", "documentRangeFormattingProvider",
                         "foldingRangeProvider", "documentHighlightProvider"):
            self.assertIs(connection.capabilities[provider], True, provider)
        self.assertIs(connection.capabilities["semanticTokensProvider"]["full"], True)
        published = connection.open(PROGRAM)
        self.assertEqual(published["uri"], URI)
        self.assertEqual(published["version"], 1)
        found = [(d["range"], d["severity"], d["message"]) for d in published["diagnostics"]]
        self.assertEqual(found, [
            (span(7, 12, 19), 1, "Метка отсутсвует (missing label)"),  # the name
            (span(8, 8, 12), 1, "Неверная команда (bad command)"),
        ])

        # An incremental change: "frob" becomes "nop" and the label "nowhere" is defined.
        connection.client.test = self
        for published in connection.change(2, [{"range": span(8, 8, 12), "text": "nop"},
                                            {"range": span(9, 0, 0), "text": "nowhere:\n"}]):
            self.assertEqual(published["diagnostics"], [])

        # A change of the whole text.
        for published in connection.change(3, [{"text": "mov ax,ia\n"}]):
            self.assertEqual([(d["range"], d["code"]) for d in published["diagnostics"]],
                             [(span(0, 0, 9), "E3")])

        connection.client.notify("textDocument/didClose", {"textDocument": {"uri": URI}})
        published = connection.client.notification("textDocument/publishDiagnostics")
        self.assertEqual(published["diagnostics"], [])
        self.assertEqual(connection.finish(), 0)

    def test_exit_without_shutdown_gives_status_1(self):
        connection = Connection()
        connection.client.notify("exit")
        self.assertEqual(connection.client.wait(), 1)

    def test_null_params_stand_for_none(self):
        # As eglot sends shutdown and exit.
        connection = Connection()
        client = connection.client
        client.next_id += 1
        client.send({"jsonrpc": "2.0", "id": client.next_id, "method": "shutdown", "params": None})
        self.assertEqual(client.response(client.next_id), {
            "jsonrpc": "2.0", "id": client.next_id, "result": None})
        client.send({"jsonrpc": "2.0", "method": "exit", "params": None})
        self.assertEqual(client.wait(), 0)

    def test_request_after_shutdown_is_refused(self):
        connection = Connection()
        connection.client.request("shutdown")
        response = connection.client.request("textDocument/hover", {
            "textDocument": {"uri": URI}, "position": position(0, 0)})
        self.assertEqual(response["error"]["code"], -32600)
        connection.client.notify("exit")
        self.assertEqual(connection.client.wait(), 0)


class RequestTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.connection = Connection()
        cls.connection.open(PROGRAM)

    @classmethod
    def tearDownClass(cls):
        assert cls.connection.finish() == 0

    def hover(self, line, character):
        result = self.connection.ask("textDocument/hover", position=position(line, character))
        return result["result"]["contents"]["value"]

    def test_hover_on_a_jump_tells_target_landing_line_and_range(self):
        text = self.hover(6, 8)
        self.assertIn("code address 0003h, bytes C2 FD", text)
        self.assertIn("target address 0002h, lands on line 6", text)  # kelm's line 6
        self.assertIn("displacement FDh (-3), in range", text)

    def test_hover_on_a_label_lists_its_definitions(self):
        text = self.hover(6, 13)
        self.assertIn("label `next` in the code section, address 0002h", text)
        self.assertIn("- line 6: code section, address 0002h (jumps go here)", text)

    def test_hover_on_a_statement_tells_the_opcode_it_shares(self):
        text = self.hover(4, 10)
        self.assertIn("code address 0000h, bytes 45 03", text)
        self.assertIn("`mov ax,ia`: opcode 45h, operand 03h", text)
        self.assertIn("`mov ax,ik`", text)

    def test_hover_on_data_tells_address_and_values(self):
        self.assertIn("data address 0000h, values 1 2 255 (01 02 FF)", self.hover(1, 9))
        self.assertIn("data address 0003h, values 0 0 0 0 (00 00 00 00)", self.hover(2, 5))

    def test_hover_on_a_missing_label(self):
        self.assertIn("the label is defined nowhere", self.hover(7, 14))

    def test_names_are_shown_as_code_whatever_they_hold(self):
        # A name is the source's text: markup in it (here HTML and backticks) stays inside
        # its code span, fenced by one backtick more than its longest run of them.
        connection = Connection()
        connection.open("!codeseg\n"
                        "a`<b>x</b>: ret\n"
                        "jmp a`<b>x</b>\n"
                        "y``: ret\n"
                        "jmp y``\n")
        def hover(line, character):
            result = connection.ask("textDocument/hover", position=position(line, character))
            return result["result"]["contents"]["value"]
        self.assertIn("jump to ``a`<b>x</b>``: target address 0000h", hover(2, 6))
        self.assertIn("label ``a`<b>x</b>`` in the code section", hover(1, 1))
        self.assertIn("jump to ``` y`` ```: target address 0003h", hover(4, 5))  # ret 1 + jmp 2
        self.assertEqual(connection.finish(), 0)

    def test_definition_goes_to_the_label(self):
        result = self.connection.ask("textDocument/definition", position=position(6, 14))
        self.assertEqual(result["result"], {"uri": URI, "range": span(5, 0, 4)})

    def test_references_with_and_without_the_definition(self):
        both = self.connection.ask("textDocument/references", position=position(5, 1),
                                context={"includeDeclaration": True})
        self.assertEqual([r["range"] for r in both["result"]], [span(5, 0, 4), span(6, 12, 16)])
        uses = self.connection.ask("textDocument/references", position=position(5, 1),
                                context={"includeDeclaration": False})
        self.assertEqual([r["range"] for r in uses["result"]], [span(6, 12, 16)])

    def test_document_symbols_by_section(self):
        result = self.connection.ask("textDocument/documentSymbol")["result"]
        self.assertEqual([(s["name"], [(c["name"], c["detail"]) for c in s["children"]])
                          for s in result],
                         [("data section", [("vals", "0000h"), ("buf", "0003h")]),
                          ("code section", [("start", "0000h"), ("next", "0002h")])])

    def test_formatting_lays_out_every_line_but_those_with_errors(self):
        result = self.connection.ask("textDocument/formatting",
                                     options={"tabSize": 4, "insertSpaces": False})["result"]
        self.assertEqual(result, [
            {"range": span(1, 0, 13), "newText": "vals    1 2 0ffh"},
            {"range": span(2, 0, 6), "newText": "buf     ?4"},
            {"range": span(4, 0, 17), "newText": "start:  mov ax,ia"},
            {"range": span(5, 0, 12), "newText": "next:   inc ia"},
            {"range": span(6, 0, 23), "newText": "        jne next" + " " * 16 + "; loop"},
        ])  # lines 7 (jmp nowhere) and 8 (frob) have errors and stay as written

    def test_range_formatting_takes_the_lines_the_range_holds(self):
        result = self.connection.ask("textDocument/rangeFormatting", range={"start": position(4, 3), "end": position(5, 0)},
                                     options={"tabSize": 8, "insertSpaces": True})["result"]
        self.assertEqual(result, [{"range": span(4, 0, 17), "newText": "start:  mov ax,ia"}])
        result = self.connection.ask("textDocument/rangeFormatting", range={"start": position(7, 0), "end": position(9, 0)},
                                     options={"tabSize": 8, "insertSpaces": True})["result"]
        self.assertEqual(result, [])

    def test_highlight_of_a_label_marks_its_definition_and_jumps(self):
        for at in (position(5, 1), position(6, 14)):
            result = self.connection.ask("textDocument/documentHighlight", position=at)
            self.assertEqual(result["result"], [{"range": span(5, 0, 4), "kind": 3},
                                                {"range": span(6, 12, 16), "kind": 2}])
        nothing = self.connection.ask("textDocument/documentHighlight", position=position(0, 2))
        self.assertIsNone(nothing["result"])

    def test_folding_ranges_are_the_sections(self):
        result = self.connection.ask("textDocument/foldingRange")["result"]
        self.assertEqual(result, [{"startLine": 0, "endLine": 2, "kind": "region"},
                                  {"startLine": 3, "endLine": 9, "kind": "region"}])

    def test_folding_leaves_out_a_sections_last_empty_lines_and_folds_comments(self):
        connection = Connection()
        connection.open("; a\n; b\n!dataseg\nx 1\n\n!codeseg\nnop\n; c\n\n!endseg\nz\n")
        self.assertEqual(connection.ask("textDocument/foldingRange")["result"], [
            {"startLine": 0, "endLine": 1, "kind": "comment"},
            {"startLine": 2, "endLine": 3, "kind": "region"},
            {"startLine": 5, "endLine": 7, "kind": "region"},
        ])
        self.assertEqual(connection.finish(), 0)

    def test_semantic_tokens_of_every_kind(self):
        legend = self.connection.capabilities["semanticTokensProvider"]["legend"]
        types, modifiers = legend["tokenTypes"], legend["tokenModifiers"]
        data = self.connection.ask("textDocument/semanticTokens/full")["result"]["data"]
        tokens = []  # (line, start, length, type, modifiers), decoded
        line = start = 0
        for i in range(0, len(data), 5):
            line_delta, start_delta, length, kind, bits = data[i:i + 5]
            start = start + start_delta if line_delta == 0 else start_delta
            line += line_delta
            tokens.append((line, start, length, types[kind],
                           sorted(m for b, m in enumerate(modifiers) if bits & (1 << b))))
        self.assertEqual(tokens, [
            (0, 0, 8, "macro", []),
            (1, 0, 4, "variable", ["declaration"]), (1, 5, 1, "number", []),
            (1, 7, 1, "number", []), (1, 9, 4, "number", []),
            (2, 0, 3, "variable", ["declaration"]), (2, 4, 2, "number", []),
            (3, 0, 8, "macro", []),
            (4, 0, 5, "function", ["declaration"]), (4, 7, 10, "keyword", []),
            (5, 0, 4, "function", ["declaration"]), (5, 6, 6, "keyword", []),
            (6, 8, 3, "keyword", []), (6, 12, 4, "function", []), (6, 17, 6, "comment", []),
            (7, 8, 3, "keyword", []), (7, 12, 7, "function", ["invalid"]),
            (8, 8, 4, "keyword", ["invalid"]),
            (9, 8, 3, "keyword", []),
        ])

    def test_a_bad_number_is_an_invalid_number(self):
        connection = Connection()
        connection.open("!stackseg 12x\n!dataseg\nx 1 1012n ?2\n")
        data = connection.ask("textDocument/semanticTokens/full")["result"]["data"]
        invalid = 1 << connection.capabilities["semanticTokensProvider"]["legend"][
            "tokenModifiers"].index("invalid")
        self.assertEqual([data[i + 4] == invalid for i in range(0, len(data), 5)],
                         [False, True, False, False, False, True, False])
        self.assertEqual(connection.finish(), 0)

    def test_inlay_hints_are_a_listing(self):
        result = self.connection.ask("textDocument/inlayHint",
                                  range={"start": position(0, 0), "end": position(10, 0)})
        result = result["result"]
        self.assertEqual([(h["position"], h["label"]) for h in result], [
            (position(1, 13), "0000h: 01 02 FF"),
            (position(2, 6), "0003h: 00 00 00 00"),
            (position(4, 17), "0000h: 45 03"),
            (position(5, 12), "0002h: 2F"),
            (position(6, 23), "0003h: C2 FD"),
            (position(7, 19), "0005h: C0 FB"),  # kept from the last found target, 2
            (position(9, 11), "0007h: D9"),
        ])

    def test_rename_changes_definition_and_jumps(self):
        result = self.connection.ask("textDocument/rename", position=position(6, 13),
                                  newName="again")["result"]
        self.assertEqual(result["changes"][URI], [
            {"range": span(5, 0, 4), "newText": "again"},
            {"range": span(6, 12, 16), "newText": "again"}])
        prepared = self.connection.ask("textDocument/prepareRename", position=position(6, 13))
        self.assertEqual(prepared["result"], {"range": span(6, 12, 16), "placeholder": "next"})

    def test_rename_refuses_names_kelm_would_read_otherwise(self):
        for name in ["two words", "a;b", "a:b", "", "START"]:
            with self.subTest(name=name):
                result = self.connection.ask("textDocument/rename", position=position(6, 13),
                                          newName=name)
                self.assertEqual(result["error"]["code"], -32803)

    def test_rename_to_a_character_code_page_866_lacks(self):
        # Refused for a file saved in code page 866, which cannot hold it; a UTF-8 file holds
        # the name's bytes.
        for encoding, refused in [("cp866", True), ("utf-8", False)]:
            with self.subTest(encoding=encoding):
                connection = Connection(encoding)
                connection.open(PROGRAM)
                result = connection.ask("textDocument/rename", position=position(6, 13),
                                        newName="ü")
                self.assertEqual("error" in result, refused, result)
                self.assertEqual(connection.finish(), 0)

    def test_completion_after_a_jump_gives_code_labels(self):
        result = self.connection.ask("textDocument/completion", position=position(6, 13))
        labels = [item["label"] for item in result["result"]["items"]]
        self.assertEqual(labels, ["start", "next"])  # in source order

    def test_completion_of_a_statement(self):
        result = self.connection.ask("textDocument/completion", position=position(8, 10))
        items = {item["label"]: item for item in result["result"]["items"]}
        self.assertEqual(items["mov ax,ia"]["detail"], "bytes 45 03")
        self.assertEqual(items["mov ax,ia"]["textEdit"]["range"], span(8, 8, 10))
        self.assertEqual(items["jne "]["detail"], "jump, opcode C2h")
        self.assertIn("!dataseg", items)

    def test_unknown_document_is_an_error(self):
        result = self.connection.client.request("textDocument/hover", {
            "textDocument": {"uri": "file:///other.asm"}, "position": position(0, 0)})
        self.assertEqual(result["error"]["code"], -32602)


class QuickFixTest(unittest.TestCase):
    CASES = [
        ("final_line_end", "!codeseg\nret", 1, "Add the line end the last line lacks",
         [{"range": span(1, 3, 3), "newText": "\n"}]),
        ("stack_segment_blank", "!stackseg100h\n", 0,
         "Put a blank between !stackseg and its number",
         [{"range": span(0, 9, 9), "newText": " "}]),
        ("reservation_blank", "!dataseg\nbuf ? 4\n", 1, "Join \"?\" and its count: ?4",
         [{"range": span(1, 5, 6), "newText": ""}]),
        ("data_name_colon", "!dataseg\nvals: 1 2\n", 1, "Drop the \":\" of the data name vals",
         [{"range": span(1, 4, 5), "newText": ""}]),
        ("data_name_colon_without_blank", "!dataseg\nvals:1 2\n", 1,
         "Drop the \":\" of the data name vals", [{"range": span(1, 4, 5), "newText": " "}]),
    ]
    UNCERTAIN = [
        ("line_end_present", "!codeseg\nret\n", 1),
        ("stack_segment_with_blank", "!stackseg 100h\n", 0),
        ("reservation_joined", "!dataseg\nbuf ?4\n", 1),
        ("code_label", "!codeseg\nx: nop\n", 1),
        ("question_mark_in_code", "!codeseg\njmp ? 4\n", 1),
    ]

    def actions(self, text, line):
        connection = Connection()
        connection.open(text)
        result = connection.ask("textDocument/codeAction", range=span(line, 0, 0),
                             context={"diagnostics": []})["result"]
        self.assertEqual(connection.finish(), 0)
        return result

    def test_certain_fixes(self):
        for name, text, line, title, edits in self.CASES:
            with self.subTest(name):
                result = self.actions(text, line)
                self.assertEqual([(a["title"], a["edit"]["changes"][URI]) for a in result],
                                 [(title, edits)])

    def test_no_fix_where_none_is_certain(self):
        for name, text, line in self.UNCERTAIN:
            with self.subTest(name):
                self.assertEqual(self.actions(text, line), [])


class LanguageTest(unittest.TestCase):
    """The editor's texts (hover, inlay hints, completion, quick fixes) in the language that
    the client's locale asks for, or else the environment's."""
    SOURCE = "!dataseg\nbuf ? 4\n!codeseg\nnext: mov ax,ia\njmp next\njmp nowhere\n"
    # name, the environment's locale, the client's locale, Russian expected
    CASES = [
        ("neither", None, None, False),
        ("client_russian", None, "ru", True),
        ("environment_russian", "ru_RU.UTF-8", None, True),
        ("client_english_over_a_russian_environment", "ru_RU.UTF-8", "en-US", False),
        ("client_russian_over_an_english_environment", "en_US.UTF-8", "ru-RU", True),
    ]
    # What each request tells, in English and in Russian.
    EXPECTED = {
        "hover_jump": ("target address 0000h, lands on line 4",
                       "адрес назначения 0000h, попадает на строку 4"),
        # The displacement as the byte the image holds, with the distance it stands for.
        "hover_displacement": ("displacement FCh (-4), in range", "смещение FCh (-4), в пределах"),
        # kelm's message once, its meaning told by the text around it.
        "hover_missing": ("jump to `nowhere`: the label is defined nowhere (kelm's error "
                          "\"Метка отсутсвует\")",
                          "переход к `nowhere`: метка нигде не определена (ошибка kelm "
                          "«Метка отсутсвует»)"),
        "hover_label": ("label `next` in the code section, address 0000h",
                        "метка `next` в секции кода, адрес 0000h"),
        "hover_statement": ("`mov ax,ia`: opcode 45h, operand 03h",
                            "`mov ax,ia`: код операции 45h, операнд 03h"),
        "completion": ("code label, address 0000h", "метка кода, адрес 0000h"),
        "quick_fix": ("Join \"?\" and its count: ?4", "Слить «?» с его числом: ?4"),
    }

    def told(self, environment, locale):
        client = Client(COMMAND, environment)
        params = {"capabilities": {}}
        if locale is not None:
            params["locale"] = locale
        client.request("initialize", params)
        client.notify("initialized", {})
        client.notify("textDocument/didOpen", {"textDocument": {
            "uri": URI, "languageId": "kelm", "version": 1, "text": self.SOURCE}})
        client.notification("textDocument/publishDiagnostics")
        document = {"uri": URI}

        def hover(line, character):
            return client.request("textDocument/hover", {
                "textDocument": document,
                "position": position(line, character)})["result"]["contents"]["value"]

        completion = client.request("textDocument/completion", {
            "textDocument": document, "position": position(4, 4)})["result"]
        fixes = client.request("textDocument/codeAction", {
            "textDocument": document, "range": span(1, 0, 0),
            "context": {"diagnostics": []}})["result"]
        told = {"hover_jump": hover(4, 1), "hover_displacement": hover(4, 1),
                "hover_missing": hover(5, 1), "hover_label": hover(3, 1),
                "hover_statement": hover(3, 8),
                "completion": " ".join(item.get("detail", "") for item in completion["items"]
                                       if item["label"] == "next"),
                "quick_fix": " ".join(fix["title"] for fix in fixes)}
        client.request("shutdown")
        client.notify("exit")
        self.assertEqual(client.wait(), 0)
        return told

    def test_the_texts_follow_the_locale(self):
        for name, environment, locale, russian in self.CASES:
            with self.subTest(name):
                told = self.told(environment, locale)
                for request, forms in self.EXPECTED.items():
                    self.assertIn(forms[1 if russian else 0], told[request], request)


class WarningTest(unittest.TestCase):
    SOURCE = "!codeseg\nstart: nop\nstart: ret\n"

    def published(self, locale):
        client = Client(COMMAND)
        client.request("initialize", {"capabilities": {}, "locale": locale})
        client.notify("initialized", {})
        client.notify("textDocument/didOpen", {"textDocument": {
            "uri": URI, "languageId": "kelm", "version": 1, "text": self.SOURCE}})
        diagnostics = client.notification("textDocument/publishDiagnostics")["diagnostics"]
        client.request("shutdown")
        client.notify("exit")
        self.assertEqual(client.wait(), 0)
        return diagnostics

    def test_a_warning_with_its_note_as_related_information(self):
        [warning] = self.published("en")
        self.assertEqual((warning["code"], warning["severity"], warning["range"]),
                         ("-Wduplicate-label", 2, span(2, 0, 5)))
        self.assertIn("start", warning["message"])
        [note] = warning["relatedInformation"]
        self.assertEqual(note["location"], {"uri": URI, "range": span(1, 0, 5)})

    def test_the_client_locale_chooses_the_language(self):
        english = self.published("en-US")[0]["message"]
        russian = self.published("ru")[0]["message"]
        self.assertNotEqual(english, russian)
        self.assertTrue(any("а" <= c <= "я" for c in russian), russian)

    def test_a_quick_fix_carries_the_diagnostics_of_its_line(self):
        connection = Connection()
        published = connection.open("!dataseg\nbuf ? 4\nx 1\n")["diagnostics"]
        on_line = [d for d in published if d["range"]["start"]["line"] == 1]
        self.assertTrue(on_line, "a warning of '? 4'")
        other = {"range": span(2, 0, 1), "message": "another line's", "severity": 2}
        [action] = connection.ask("textDocument/codeAction", range=span(1, 0, 0),
                               context={"diagnostics": published + [other]})["result"]
        self.assertEqual(action["diagnostics"], on_line)
        self.assertEqual(connection.finish(), 0)


class CarriedWarningTest(unittest.TestCase):
    # Line 2 warns of the second "a" (a note at line 1), line 4 of the second "b" (a note at
    # line 3); line 5 is a bad command.
    SOURCE = "!codeseg\na: nop\na: nop\nb: nop\nb: nop\nfrob\n"

    def test_the_warnings_of_lines_a_change_leaves_alone_are_carried(self):
        connection = Connection()
        connection.client.test = self
        published = connection.open(self.SOURCE)["diagnostics"]
        self.assertEqual([(d["range"]["start"]["line"], d["code"]) for d in published],
                         [(2, "-Wduplicate-label"), (4, "-Wduplicate-label"), (5, "E0")])
        # A line inserted behind line 0: every warning moves down one line with its note.
        first, final = connection.change(2, [{"range": span(0, 8, 8), "text": "\nnop"}])
        self.assertEqual([(d["range"]["start"]["line"], d["code"]) for d in first["diagnostics"]],
                         [(6, "E0"), (3, "-Wduplicate-label"), (5, "-Wduplicate-label")])
        self.assertEqual([d["relatedInformation"][0]["location"]["range"]["start"]["line"]
                          for d in first["diagnostics"][1:]], [2, 4])
        self.assertEqual([(d["range"]["start"]["line"], d["code"]) for d in final["diagnostics"]],
                         [(3, "-Wduplicate-label"), (5, "-Wduplicate-label"), (6, "E0")])
        # A change on the line of a warning's note drops it until the check is done: "a"
        # of line 2 becomes "c", and line 3 warns no more.
        first, final = connection.change(3, [{"range": span(2, 0, 1), "text": "c"}])
        self.assertEqual([(d["range"]["start"]["line"], d["code"]) for d in first["diagnostics"]],
                         [(6, "E0"), (5, "-Wduplicate-label")])
        self.assertEqual([(d["range"]["start"]["line"], d["code"]) for d in final["diagnostics"]],
                         [(5, "-Wduplicate-label"), (6, "E0")])
        self.assertEqual(connection.finish(), 0)


class TextTest(unittest.TestCase):
    def test_characters_code_page_866_lacks_are_reported_at_their_place(self):
        connection = Connection("cp866")
        # "é" is one UTF-16 unit, the emoji two.
        published = connection.open("!dataseg\nx 1 ; café 😀 ok\nя 2\n")
        self.assertEqual([(d["range"], d["severity"]) for d in published["diagnostics"]],
                         [(span(1, 9, 10), 2), (span(1, 11, 13), 2)])
        self.assertIn("U+00E9", published["diagnostics"][0]["message"])
        self.assertEqual(connection.finish(), 0)

    def test_an_error_of_an_empty_item_holds_characters(self):
        connection = Connection("cp866")
        # U+00A0 is code page 866's byte FF, which kelm takes for the end-of-file mark: the
        # empty item behind the blank overflows the segment. kelm's error holds the line's
        # text, U+00A0 included, as every error that no hint places.
        published = connection.open("!dataseg\ni ?65535 \u00a0\n")
        self.assertEqual([(d["range"], d["code"]) for d in published["diagnostics"]],
                         [(span(1, 0, 10), "E5")])
        self.assertEqual(connection.finish(), 0)

    def test_positions_count_utf16_units(self):
        connection = Connection()
        connection.open("!codeseg\n;😀\nмет: nop\n jmp мет\n")
        result = connection.ask("textDocument/definition", position=position(3, 6))
        self.assertEqual(result["result"]["range"], span(2, 0, 3))
        self.assertEqual(connection.finish(), 0)

    def test_a_nul_byte_is_assembled_as_kelm_reads_it(self):
        connection = Connection()
        published = connection.open("!codeseg\n\u0000nop\nret\n")
        self.assertIsInstance(published["diagnostics"], list)
        hover = connection.ask("textDocument/hover", position=position(2, 0))
        self.assertIn("bytes D9", hover["result"]["contents"]["value"])
        self.assertEqual(connection.finish(), 0)

    def test_a_huge_document(self):
        # 160,004 lines, 2.6 MB: data lines, then code that fits, the last line an error.
        lines = ["!dataseg"] + ["d%d 1 2 3" % n for n in range(100000)] + ["!codeseg"]
        lines += ["l%d: nop" % n for n in range(60000)] + ["frob", ""]
        connection = Connection()
        published = connection.open("\n".join(lines))
        self.assertEqual([(d["range"]["start"]["line"], d["code"])
                          for d in published["diagnostics"]],
                         # 65,535 data bytes fit: line 21846 (d21845) is the first overflow
                         [(n, "E5") for n in range(21846, 100001)] + [(160002, "E0")])
        self.assertEqual(connection.finish(), 0)


class EncodingTest(unittest.TestCase):
    """The server assembles what kelm reads of the saved file: the editor's UTF-8 as it is,
    or (with the initialization option "encoding": "cp866") its code page 866."""

    # (name, text): each is saved in both encodings and checked by kelm-check.
    SOURCES = [
        # kelm reads U+00A0's bytes: C2 A0 in UTF-8, FF in code page 866, never a blank.
        ("no_break_space", "!codeseg\nmov\u00a0ax,ia\nret\n"),
        ("russian_comments", "!codeseg\nnop ; счётчик\nret ; конец\n"),
        ("russian_label", "!codeseg\nметка: nop\n jmp метка\n jmp Метка\n"),
        # A typographic dash and quotes, which code page 866 lacks, in a comment.
        ("lacking_characters", "!codeseg\nnop ; \u201cмой\u201d \u2014 цикл\n jmp x\n"),
    ]

    def published(self, encoding, text):
        connection = Connection(encoding)
        diagnostics = connection.open(text)["diagnostics"]
        self.assertEqual(connection.finish(), 0)
        return diagnostics

    def checked(self, data):
        """kelm-check's diagnostics of a file of these bytes: (line from 0, code)."""
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "prog.asm"), "wb") as file:
                file.write(data)
            run = subprocess.run(CHECK + ["--format=json", "prog.asm"], cwd=folder,
                                 capture_output=True, check=False)
            [result] = json.loads(run.stdout)
        return sorted((d["line"] - 1, d["code"]) for d in result["diagnostics"])

    def test_the_diagnostics_are_kelms_on_the_saved_bytes(self):
        if CHECK is None:
            self.skipTest("KELM_CHECK names no kelm-check")
        for name, text in self.SOURCES:
            for encoding, saved in [("utf-8", text.encode("utf-8")),
                                    ("cp866", text.encode("cp866", errors="replace"))]:
                with self.subTest(source=name, encoding=encoding):
                    published = self.published(encoding, text)
                    found = sorted((d["range"]["start"]["line"], d["code"])
                                   for d in published if d["code"] != "cp866")
                    self.assertEqual(found, self.checked(saved))

    def test_what_each_encoding_reads(self):
        # In UTF-8 the no-break space is two bytes of a statement kelm lacks; in code page 866
        # it is the byte FF, behind which kelm reads nothing of the line.
        utf8 = self.published("utf-8", "!codeseg\nmov\u00a0ax,ia\nret\n")
        self.assertEqual([(d["range"], d["code"]) for d in utf8], [(span(1, 0, 9), "E0")])
        # The lacking characters are only warned of where the file cannot hold them.
        text = "!codeseg\nnop ; \u201cмой\u201d \u2014 цикл\n"
        self.assertEqual(self.published("utf-8", text), [])
        self.assertEqual([(d["range"], d["code"]) for d in self.published("cp866", text)],
                         [(span(1, 6, 7), "cp866"), (span(1, 10, 11), "cp866"),
                          (span(1, 12, 13), "cp866")])
        # No option and an unknown name are UTF-8.
        self.assertEqual([d["code"] for d in self.published(None, text)], [])
        self.assertEqual([d["code"] for d in self.published("latin-1", text)], [])


class BrokenInputTest(unittest.TestCase):
    def test_request_before_initialise(self):
        client = Client(COMMAND)
        response = client.request("textDocument/hover", {})
        self.assertEqual(response["error"]["code"], -32002)
        client.notify("exit")
        self.assertEqual(client.wait(), 1)

    def test_malformed_json_unknown_method_and_bad_messages(self):
        connection = Connection()
        client = connection.client
        client.send_bytes(b"Content-Length: 8\r\n\r\n{\"jsonrp")
        self.assertEqual(client.response(None)["error"]["code"], -32700)
        client.send_bytes(b"Content-Length: 2\r\n\r\n[]")
        self.assertEqual(client.response(None)["error"]["code"], -32600)
        client.send({"jsonrpc": "2.0", "id": 77, "method": 5})
        self.assertEqual(client.response(77)["error"]["code"], -32600)
        self.assertEqual(client.request("kelm/unknown")["error"]["code"], -32601)
        self.assertEqual(client.request("textDocument/hover", {"textDocument": 5})
                         ["error"]["code"], -32602)
        # Not UTF-8 inside a string.
        client.send_bytes(b"Content-Length: 4\r\n\r\n\"\xff\xfe\"")
        self.assertEqual(client.response(None)["error"]["code"], -32700)
        # A header without a length, then one too long to read.
        client.send_bytes(b"Content-Type: x\r\n\r\n")
        self.assertEqual(client.response(None)["error"]["code"], -32600)
        client.send_bytes(b"Content-Length: 67108865\r\n\r\n" + b" " * 67108865)
        self.assertIn("skipped", client.response(None)["error"]["message"])
        self.assertEqual(client.request("initialize", {})["error"]["code"], -32600)
        self.assertEqual(connection.finish(), 0)

    def test_arguments(self):
        # Those clients add are taken; any other is answered with the usage text.
        client = Client(COMMAND + ["--stdio", "--clientProcessId=1"])
        self.assertIn("capabilities", client.request("initialize", {})["result"])
        client.notify("exit")
        self.assertEqual(client.wait(), 1)
        client = Client(COMMAND + ["prog.asm"])
        self.assertEqual(client.wait(), 2)
        self.assertIn(b"Usage: kelm-lsp", client.stderr)

    def test_closed_input(self):
        for name, data in [("between_messages", b""),
                           ("inside_a_header", b"Content-Len"),
                           ("inside_a_content", b"Content-Length: 10\r\n\r\n{\"a\"")]:
            with self.subTest(name):
                connection = Connection()
                connection.client.send_bytes(data)
                connection.client.close_input()
                self.assertEqual(connection.client.wait(), 1)
                self.assertEqual(b"the input ended inside a message" in connection.client.stderr,
                                 bool(data))


class LimitTest(unittest.TestCase):
    """What a client should never send, at the edges of what the server takes."""

    def test_nesting_deeper_than_64_levels_is_refused_before_and_after_initialise(self):
        deep = b"[" * 150000 + b"]" * 150000
        content = (b'{"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"x":'
                   + deep + b"}}")
        client = Client(COMMAND)
        client.send_content(content)
        refused = client.response(None)
        self.assertEqual(refused["error"]["code"], -32600)
        self.assertIn("deeper than 64 levels", refused["error"]["message"])
        connection = Connection.__new__(Connection)
        connection.client = client
        client.request("initialize", {"capabilities": {}})
        connection.open(PROGRAM)
        client.send_content(content)
        self.assertEqual(client.response(None)["error"]["code"], -32600)
        # 64 levels are taken: the message, its parameters and 62 arrays.
        shallow = [[]]
        for _ in range(60):
            shallow = [shallow]
        answer = connection.ask("textDocument/hover", position=position(6, 8), x=shallow)
        self.assertIn("bytes C2 FD", answer["result"]["contents"]["value"])
        self.assertEqual(connection.finish(), 0)

    def test_a_number_out_of_its_range_is_an_invalid_parameter(self):
        connection = Connection()
        connection.open(PROGRAM)
        requests = [
            ("hover", "textDocument/hover", lambda p: {"position": p}),
            ("definition", "textDocument/definition", lambda p: {"position": p}),
            ("references", "textDocument/references",
             lambda p: {"position": p, "context": {"includeDeclaration": True}}),
            ("completion", "textDocument/completion", lambda p: {"position": p}),
            ("prepare_rename", "textDocument/prepareRename", lambda p: {"position": p}),
            ("rename", "textDocument/rename", lambda p: {"position": p, "newName": "m"}),
            ("inlay_hint", "textDocument/inlayHint",
             lambda p: {"range": {"start": p, "end": position(1, 0)}}),
            ("code_action", "textDocument/codeAction",
             lambda p: {"range": {"start": position(0, 0), "end": p},
                        "context": {"diagnostics": []}}),
        ]
        for name, method, params in requests:
            for number in [1e308, 18446744073709551616, -1, 1.5]:
                for field in ["line", "character"]:
                    with self.subTest(request=name, number=number, field=field):
                        place = position(1, 1)
                        place[field] = number
                        answer = connection.ask(method, **params(place))
                        self.assertEqual(answer["error"]["code"], -32602)
                        self.assertIn('"%s" is not an integer' % field,
                                      answer["error"]["message"])
        # The server goes on.
        self.assertIn("bytes C2 FD", connection.ask("textDocument/hover", position=position(
            6, 8))["result"]["contents"]["value"])
        self.assertEqual(connection.finish(), 0)

    def test_a_burst_of_changes_ends_with_the_diagnostics_of_its_last_version(self):
        connection = Connection()
        connection.open("!codeseg\n")
        client = connection.client
        typed = "nop\nfrob\n" * 100
        burst, line, character = b"", 1, 0
        for version, c in enumerate(typed, start=2):
            content = json.dumps({"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
                "textDocument": {"uri": URI, "version": version}, "contentChanges": [{
                    "range": span(line, character, character), "text": c}]}}).encode()
            burst += b"Content-Length: %d\r\n\r\n" % len(content) + content
            line, character = (line + 1, 0) if c == "\n" else (line, character + 1)
        client.send_bytes(burst)
        last = len(typed) + 1
        # Publications come for versions in order, as the server catches up, the last one for
        # the last version twice (kelm's errors, then the whole set).
        versions = []
        while versions[-2:] != [last, last]:
            published = client.notification("textDocument/publishDiagnostics")
            versions.append(published["version"])
        self.assertEqual(versions, sorted(versions))
        self.assertEqual([(d["range"], d["code"]) for d in published["diagnostics"]],
                         [(span(n, 0, 4), "E0") for n in range(2, 202, 2)])
        self.assertEqual(connection.finish(), 0)

    @unittest.skipIf(len(COMMAND) > 1 or os.name != "posix",
                     "an address-space limit is set on POSIX systems only")
    @unittest.skipIf(os.environ.get("KELM_SANITIZED"),
                     "a sanitized server needs more address space than the limit")
    def test_running_out_of_memory_under_an_address_space_limit(self):
        # 5,333,333 empty arrays in a message of 16 MB: more than 256 MB to hold.
        client = Client(COMMAND, address_space=256 << 20)
        client.send_content(b'{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"x":['
                            + b",".join([b"[]"] * 5333333) + b"]}}")
        self.assertEqual(client.wait(), 1)
        self.assertEqual(client.stderr, b"kelm-lsp: not enough memory\n")


class FailFastResult(unittest.TextTestResult):
    """Ends every server at the first failure, so that no later wait of this test or of the
    class's shared connection waits for a server left in a state the test did not foresee;
    with failfast the run then stops."""

    def addFailure(self, test, err):
        super().addFailure(test, err)
        Client.kill_all()

    def addError(self, test, err):
        super().addError(test, err)
        Client.kill_all()

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            Client.kill_all()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2, failfast=True,
                  testRunner=unittest.TextTestRunner(resultclass=FailFastResult, verbosity=2,
                                                     failfast=True))
