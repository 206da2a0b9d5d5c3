#!/usr/bin/env python3
"""How long kelm-lsp takes from a one-character change to its diagnostics, against kelm's own
run on the same source.

    lsp_change.py [--kelm build/kelm] [--lsp build/kelm-lsp] [--runs 9] [SOURCE]

Without SOURCE, the realistic program of gen_source.py. The server is started once and the
document opened; each round then types one character into the middle of the source and takes
the time until the server has published the change's diagnostics, and types it away again
(timed too). A change is published twice: first kelm's errors, with the warnings of the lines
the change left alone, then the check's whole set; the target is on the first, and the time
to the second is shown beside it. kelm's time is the median of as many runs of
`kelm SOURCE`, its outputs removed before each. The target: the server's median within 2
times kelm's.
"""
import argparse
import json
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
LIMIT = 2.0


class Server:
    def __init__(self, command):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.ids = 0

    def send(self, message):
        content = json.dumps(message).encode("utf-8")
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(content) + content)
        self.process.stdin.flush()

    def receive(self):
        out = self.process.stdout
        length = None
        while True:
            line = out.readline()
            if line in (b"\r\n", b""):
                break
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":")[1])
        return json.loads(out.read(length))

    def wait_for(self, method):
        while True:
            message = self.receive()
            if message.get("method") == method:
                return message

    def request(self, method, params=None):
        self.ids += 1
        self.send({"jsonrpc": "2.0", "id": self.ids, "method": method, "params": params or {}})
        while "id" not in self.receive():
            pass


def change_times(lsp, text, runs):
    """The median times from a one-character change to its first diagnostics and to the
    check's, in seconds."""
    uri = "file:///bench.asm"
    server = Server([str(lsp)])
    server.request("initialize", {"capabilities": {}})
    server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {
        "uri": uri, "languageId": "kelm", "version": 1, "text": text}}})
    server.wait_for("textDocument/publishDiagnostics")
    lines = text.split("\n")
    line = len(lines) // 2
    where = {"line": line, "character": len(lines[line])}
    times, checked = [], []
    version = 1
    for round in range(runs):
        for change in ({"range": {"start": where, "end": where}, "text": " "},
                       {"range": {"start": where, "end": {"line": line,
                                                          "character": where["character"] + 1}},
                        "text": ""}):
            version += 1
            start = time.perf_counter()
            server.send({"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
                "textDocument": {"uri": uri, "version": version}, "contentChanges": [change]}})
            published = server.wait_for("textDocument/publishDiagnostics")
            times.append(time.perf_counter() - start)
            assert published["params"]["version"] == version
            published = server.wait_for("textDocument/publishDiagnostics")
            checked.append(time.perf_counter() - start)
            assert published["params"]["version"] == version
    server.request("shutdown")
    server.send({"jsonrpc": "2.0", "method": "exit"})
    server.process.wait()
    return statistics.median(times), statistics.median(checked)


def kelm_time(kelm, source, runs):
    times = []
    for _ in range(runs + 1):  # the first warms the page cache
        for suffix in (".bin", ".lst", ".err"):
            source.with_suffix(suffix).unlink(missing_ok=True)
        start = time.perf_counter()
        subprocess.run([str(kelm), source.name], cwd=source.parent, stdout=subprocess.DEVNULL,
                       check=True)
        times.append(time.perf_counter() - start)
    return statistics.median(times[1:])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kelm", default=str(HERE.parent / "build" / "kelm"))
    parser.add_argument("--lsp", default=str(HERE.parent / "build" / "kelm-lsp"))
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("source", nargs="?")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="kelm-lsp-bench-") as work:
        if args.source:
            source = Path(args.source).resolve()
        else:
            source = Path(work) / "realistic.asm"
            subprocess.run([sys.executable, str(GENERATOR), "realistic", "0", "-o", str(source)],
                           check=True)
        text = source.read_bytes().decode("cp866")
        ran = kelm_time(Path(args.kelm).resolve(), source, args.runs)
        changed, checked = change_times(Path(args.lsp).resolve(), text, args.runs)
    ratio = changed / ran
    print(f"kelm {ran * 1000:.1f} ms; kelm-lsp, a change to its diagnostics {changed * 1000:.1f} ms: "
          f"{ratio:.2f} times, the target {LIMIT:.0f}: {'holds' if ratio <= LIMIT else 'FAILS'}; "
          f"to the check's {checked * 1000:.1f} ms ({checked / ran:.2f} times)")
    return 0 if ratio <= LIMIT else 1


GENERATOR = HERE / "gen_source.py"

if __name__ == "__main__":
    sys.exit(main())
