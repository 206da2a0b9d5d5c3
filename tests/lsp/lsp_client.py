"""A small client of the language server protocol for the tests: starts kelm-lsp (under
wine when asked), frames messages, and reads them back with a time limit, so that a server
that hangs fails the test instead of stopping it."""

import json
import os
import queue
import subprocess
import threading

TIMEOUT = 60  # seconds for any one message; only a hung server waits this long


# The environment's language variables, which choose the server's texts until the client
# names its locale: none, so that the server speaks English unless a test asks otherwise.
LANGUAGE_VARIABLES = ("LC_ALL", "LC_MESSAGES", "LANG")


class Client:
    # The servers started and not yet ended, so that a failed test can end them all at once.
    running = set()

    def __init__(self, command, language=None, address_space=None):
        """`language`: the locale name the environment gives the server, or None;
        `address_space`: the bytes of address space the server may take (POSIX), or None."""
        env = {k: v for k, v in os.environ.items() if k not in LANGUAGE_VARIABLES}
        if language is not None:
            env["LC_ALL"] = language
        limit = None
        if address_space is not None:
            import resource

            def limit():
                resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=env, preexec_fn=limit)
        Client.running.add(self)
        self.messages = queue.Queue()
        self.next_id = 0
        threading.Thread(target=self._read, daemon=True).start()
        self.stderr = b""
        self._stderr_reader = threading.Thread(target=self._read_stderr, daemon=True)
        self._stderr_reader.start()

    def _read(self):
        # A message that cannot be read ends the reading as the end of the output does, so
        # that whoever waits for a message learns it at once, not after the time limit.
        try:
            self._read_messages()
        except Exception:
            self.messages.put(None)
            raise

    def _read_messages(self):
        out = self.process.stdout
        while True:
            header = b""
            while not header.endswith(b"\r\n\r\n"):
                byte = out.read(1)
                if not byte:
                    self.messages.put(None)
                    return
                header += byte
            length = None
            for line in header.decode("ascii").split("\r\n"):
                if line.lower().startswith("content-length:"):
                    length = int(line.split(":", 1)[1])
            content = out.read(length)
            self.messages.put(json.loads(content.decode("utf-8")))

    def _read_stderr(self):
        self.stderr = self.process.stderr.read()

    def send_bytes(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send_content(self, content):
        """Sends the bytes of a message's content with its header."""
        self.send_bytes(b"Content-Length: %d\r\n\r\n" % len(content) + content)

    def send(self, message):
        self.send_content(json.dumps(message).encode("utf-8"))

    def notify(self, method, params=None):
        message = {"jsonrpc": "2.0", "method": method}
        if params is not None:
            message["params"] = params
        self.send(message)

    def request(self, method, params=None):
        """Sends a request and gives its response, keeping the notifications met on the way."""
        self.next_id += 1
        message = {"jsonrpc": "2.0", "id": self.next_id, "method": method}
        if params is not None:
            message["params"] = params
        self.send(message)
        return self.response(self.next_id)

    def receive(self):
        message = self.messages.get(timeout=TIMEOUT)
        if message is None:
            raise EOFError("the server closed its output")
        return message

    def response(self, id):
        while True:
            message = self.receive()
            if "id" in message and message.get("id") == id and "method" not in message:
                return message

    def notification(self, method):
        while True:
            message = self.receive()
            if message.get("method") == method:
                return message["params"]

    def close_input(self):
        self.process.stdin.close()

    def wait(self):
        """Waits for the server to end; its standard error is then read whole."""
        status = self.process.wait(timeout=TIMEOUT)
        self._stderr_reader.join(timeout=TIMEOUT)
        Client.running.discard(self)
        return status

    def kill(self):
        """Ends the server at once: a read of its output then meets the end of it, and a
        write to its input fails, instead of either waiting."""
        self.process.kill()
        Client.running.discard(self)

    @classmethod
    def kill_all(cls):
        for client in list(cls.running):
            client.kill()
