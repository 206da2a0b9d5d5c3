#!/usr/bin/env python3
"""Writes kelm sources for the benchmark and for the large-source test.

    gen_source.py SHAPE LINES [--gas | --nasm] [--names FILE] [-o FILE]

SHAPE is one of the names below; LINES is the number of source lines (the realistic
program has its own length and ignores it). With --gas the same shape is written for the
GNU assembler (16-bit x86 with .code16: register moves, short jumps, .byte data), with
--nasm for NASM and yasm (the same program in their syntax: bits 16, db), line for line,
so that every assembler sees the same number of lines of the same kind.

The shape "colliding" takes its label names from --names, one a line, as the program
kelm_colliding_names prints them; "ordinary" is the same source with plain names.

The output is the same for the same arguments: every choice comes from a fixed seed.
"""

import argparse
import random
import re
import sys

# Statements of one and two bytes, and the jumps, as kelm writes them; beside each, an x86
# statement of the same kind for the GNU assembler, and the same in NASM's syntax.
ONE_BYTE = [
    ("mov ax,bx", "mov %ax,%bx", "mov bx,ax"), ("mov bx,ax", "mov %bx,%ax", "mov ax,bx"),
    ("mov al,bl", "mov %al,%bl", "mov bl,al"), ("inc ia", "inc %si", "inc si"),
    ("dec ib", "dec %di", "dec di"), ("add fx,ax", "add %ax,%dx", "add dx,ax"),
    ("sub fx,bx", "sub %bx,%dx", "sub dx,bx"), ("shl ax", "shl %ax", "shl ax,1"),
    ("push ax", "push %ax", "push ax"), ("pop bx", "pop %bx", "pop bx"),
    ("ld al", "lodsb", "lodsb"), ("cmp al,bl", "cmp %bl,%al", "cmp al,bl"),
    ("not al", "not %al", "not al"), ("xor ax,bx", "xor %bx,%ax", "xor ax,bx"),
    ("nop", "nop", "nop"), ("ret", "ret", "ret"),
]
TWO_BYTES = [
    ("mov ax,ia", "mov %si,%ax", "mov ax,si"), ("mov bx,ic", "mov %cx,%bx", "mov bx,cx"),
    ("mov fx,[bx]", "mov (%bx),%dx", "mov dx,[bx]"), ("mov [ax],fx", "mov %dx,(%si)", "mov [si],dx"),
]
JUMPS = ["jmp", "je", "jne", "jc", "jnc", "ja", "jb"]  # the same in every dialect
SEGMENT_CAPACITY = 65535


class Writer:
    """Collects the lines of one source in one dialect: "kelm", "gas" or "nasm"."""

    def __init__(self, dialect):
        self.dialect = dialect
        self.lines = []

    def add(self, kelm_line, gas_line=None, nasm_line=None):
        """A line; a dialect without a text of its own takes kelm's."""
        line = {"gas": gas_line, "nasm": nasm_line}.get(self.dialect)
        self.lines.append(kelm_line if line is None else line)

    def statement(self, prefix, kelm_text, gas_text, nasm_text, comment=None):
        """A statement behind a prefix (a label or blanks: one for all, or kelm's and the
        others'), with a comment if given."""
        kelm_prefix, prefix = prefix if isinstance(prefix, tuple) else (prefix, prefix)
        texts = [kelm_prefix + kelm_text, prefix + gas_text, prefix + nasm_text]
        if comment is not None:
            texts = [text + mark + comment for text, mark in zip(texts, ("\t; ", "\t# ", "\t; "))]
        self.add(*texts)

    def comment(self, text):
        self.add("; " + text, "# " + text)

    def directive(self, kelm_line, gas_line, nasm_line):
        self.add(kelm_line, gas_line, nasm_line)

    def text(self):
        return "\n".join(self.lines) + "\n"

    def data(self, label, kelm_items, values):
        """A data line of the given values, kelm's items written as given."""
        self.add(f"{label} " + " ".join(kelm_items), f"{label}: .byte " + ",".join(map(str, values)),
                 f"{label}: db " + ",".join(map(str, values)))


def start_program(w):
    w.directive("!stackseg 100h", ".code16", "bits 16")
    w.directive("!dataseg", ".data", "section .data")


def start_code(w):
    w.directive("!codeseg", ".text", "section .text")


def realistic(w, _lines, rng):
    """A program that fills both segments: 65535 data bytes in data lines and 65535 code
    bytes of statements, with labels, jumps forward and backward, and comments."""
    w.comment("A program that fills the data and the code segment.")
    realistic_body(w, rng)


def realistic_body(w, rng):
    """The lines of the realistic program after its first comment."""
    start_program(w)
    data = 0
    index = 0
    while data < SEGMENT_CAPACITY:
        room = SEGMENT_CAPACITY - data
        if index % 64 == 63 and room >= 32:
            w.add(f"Buffer{index:04d} ?32    ; reserved", f"buffer{index:04d}: .skip 32 # reserved",
                  f"buffer{index:04d}: times 32 db 0 ; reserved")
            data += 32
        else:
            count = min(16, room)
            values = [rng.randrange(256) for _ in range(count)]
            kelm_items = []
            for value in values:
                form = rng.randrange(4)
                kelm_items.append(
                    [str(value), f"0{value:x}h", f"{value:o}o", f"{value:b}n"][form])
            w.data(f"table{index:04d}", kelm_items, values)
            data += count
        index += 1
    start_code(w)
    code = 0
    label = 0
    statements = 0
    while code < SEGMENT_CAPACITY:
        room = SEGMENT_CAPACITY - code
        if statements % 8 == 0:
            prefix_kelm, prefix_gas = f"Loop{label}: ", f"loop{label}: "
            label += 1
        else:
            prefix_kelm, prefix_gas = "\t", "\t"
        kind = rng.randrange(10)
        if kind < 2 and room >= 2 and label > 2:
            # Back to a label behind, or on to one ahead that a later line defines.
            target = label - rng.randrange(1, 3) if kind == 0 else label + rng.randrange(1, 3)
            jump = rng.choice(JUMPS)
            kelm_text, gas_text = f"{jump.upper()} Loop{target}", f"{jump} loop{target}"
            nasm_text = gas_text
            size = 2
        elif kind < 4 and room >= 2:
            kelm_text, gas_text, nasm_text = rng.choice(TWO_BYTES)
            kelm_text = kelm_text.replace(",", " , ")
            size = 2
        else:
            kelm_text, gas_text, nasm_text = rng.choice(ONE_BYTE)
            size = 1
        comment = f"step {statements}" if statements % 5 == 0 else None
        w.statement((prefix_kelm, prefix_gas), kelm_text, gas_text, nasm_text, comment)
        code += size
        statements += 1
    # Every label that a forward jump named is defined.
    for extra in range(label, label + 3):
        w.add(f"Loop{extra}:", f"loop{extra}:", f"loop{extra}:")
    w.add("!endseg", "", "")


class MessyWriter(Writer):
    """A Writer whose kelm lines are typed as people type them: capitals and small letters
    mixed, tabs and runs of blanks between the words, blanks around commas and colons, and
    a comment on many lines. The other dialects' lines stay as given."""

    def __init__(self, dialect, rng):
        super().__init__(dialect)
        self.rng = rng  # a generator of its own, so that the program is the realistic one

    def add(self, kelm_line, gas_line=None, nasm_line=None):
        if self.dialect == "kelm":
            kelm_line = self.mess(kelm_line)
        super().add(kelm_line, gas_line, nasm_line)

    def blank(self):
        return self.rng.choice([" ", "  ", "\t", " \t", "\t "])

    def mess(self, line):
        if line.startswith(";") or line.startswith("!"):
            return line
        text, mark, comment = line.partition(";")
        words = re.split(r"[ \t]+", text.strip())
        out = ["" if line[:1] not in " \t" else self.blank()]
        for index, word in enumerate(words):
            if index:
                out.append(self.blank())
            word = "".join(c.upper() if self.rng.randrange(2) else c.lower() for c in word)
            word = re.sub(r",", lambda _: self.rng.choice([" , ", ", ", " ,", ",\t"]), word)
            word = re.sub(r":$", lambda _: self.rng.choice([" :", ": ", " : ", ":\t"]), word)
            word = re.sub(r":(?=.)", lambda _: self.rng.choice([" : ", ":\t", ": "]), word)
            out.append(word)
        if mark:
            out.append(self.blank() + "; " + comment.strip())
        elif self.rng.randrange(4) == 0:
            out.append(self.blank() + "; " + self.rng.choice(["Next", "the Loop", "SAVE it"]))
        return "".join(out)


def messy(w, _lines, rng):
    """The realistic program as people type it (see MessyWriter)."""
    w.comment("The realistic program, typed by hand.")
    realistic_body(w, rng)


VALID_FILL = 63570  # about 97 % of a segment


def valid(w, lines, rng):
    """A program without an error of any line: its data and code segment each filled to
    about 97 % (data lines of sixteen values, statements with labels and jumps forwards and
    backwards), and the rest of its lines, spread among them, label-only lines, comment lines
    and blank lines in equal parts (a comment in place of a label in the data section). At any line count the statements are the same; only the
    number of those other lines grows."""
    body = []  # (kelm line, GNU line, NASM line), the statements in order
    data = 0
    index = 0
    while data < VALID_FILL:
        values = [rng.randrange(256) for _ in range(min(16, VALID_FILL - data))]
        items = [[str(v), f"0{v:x}h", f"{v:o}o", f"{v:b}n"][rng.randrange(4)] for v in values]
        body.append((f"t{index} " + " ".join(items),
                     f"t{index}: .byte " + ",".join(map(str, values)),
                     f"t{index}: db " + ",".join(map(str, values))))
        data += len(values)
        index += 1
    data_lines = len(body)
    code = 0
    label = 0
    statement = 0
    while code < VALID_FILL:
        if statement % 8 == 0:
            prefix_kelm, prefix_gas = f"s{label}: ", f"s{label}: "
            label += 1
        else:
            prefix_kelm = prefix_gas = "  "
        kind = rng.randrange(10)
        if kind < 2 and label > 2:
            target = label - rng.randrange(1, 3) if kind == 0 else label + rng.randrange(0, 2)
            jump = rng.choice(JUMPS)
            kelm_text = gas_text = nasm_text = f"{jump} s{target}"
            size = 2
        elif kind < 4:
            (kelm_text, gas_text, nasm_text), size = rng.choice(TWO_BYTES), 2
        else:
            (kelm_text, gas_text, nasm_text), size = rng.choice(ONE_BYTE), 1
        body.append((prefix_kelm + kelm_text, prefix_gas + gas_text, prefix_gas + nasm_text))
        code += size
        statement += 1
    # Every label that a forward jump names.
    body += [(f"s{extra}:",) * 3 for extra in range(label, label + 2)]
    directives = 5  # stack, data, code, end, and the closing comment
    others = max(0, lines - len(body) - directives)
    # Where each of the other lines goes: behind the statement of that number.
    places = sorted(rng.randrange(len(body)) for _ in range(others))
    start_program(w)
    other = 0
    at = 0
    for number, lines_of_statement in enumerate(body):
        if number == data_lines:
            start_code(w)
        w.add(*lines_of_statement)
        while at < len(places) and places[at] == number:
            kind = other % 3
            if kind == 0 and number >= data_lines:  # a label alone is a code line
                w.add(f"x{other}:", f"x{other}:")
            elif kind == 0:
                w.comment(f"data {other}")
            elif kind == 1:
                w.comment(f"note {other}")
            else:
                w.add("")
            other += 1
            at += 1
    w.comment("end of the program")
    w.add("!endseg", "", "")


def labels(w, lines, _rng):
    """A code section of label-only lines, every label a new name."""
    w.add("!codeseg")
    for i in range(lines - 1):
        w.add(f"l{i}:")


def jumps(w, lines, _rng):
    """Every line defines a label and jumps to one of all the labels of the source, before
    or behind it; every sixteenth jump names a label that is defined nowhere. Past 32767
    jumps the code segment is full, so the later jumps are segment overflows."""
    w.add("!codeseg")
    count = lines - 1
    for i in range(count):
        target = (i * 7919 + 13) % count
        name = f"m{target}" if i % 16 == 15 else f"l{target}"
        w.add(f"l{i}: {JUMPS[i % len(JUMPS)]} {name}")


JUMPS_AMONG_LABELS = 1000


def labels_and_jumps(w, lines, names):
    """Label-only lines, then jumps to labels spread over all of them."""
    w.add("!codeseg")
    count = lines - 1 - JUMPS_AMONG_LABELS
    for name in names[:count]:
        w.add(f"{name}:")
    for i in range(JUMPS_AMONG_LABELS):
        w.add(f"{JUMPS[i % len(JUMPS)]} {names[i * count // JUMPS_AMONG_LABELS]}")


def colliding(w, lines, _rng, names):
    """Label-only lines whose names crowd the slots of a table keyed by the standard
    library's fixed hash, then jumps to them."""
    if len(names) < lines - 1 - JUMPS_AMONG_LABELS:
        sys.exit(f"colliding: {lines - 1 - JUMPS_AMONG_LABELS} names needed, "
                 f"{len(names)} given")
    labels_and_jumps(w, lines, names)


def ordinary(w, lines, _rng):
    """The colliding shape with the plain names l0, l1, ..."""
    labels_and_jumps(w, lines, [f"l{i}" for i in range(lines)])


def error_lines(code):
    """Lines that each raise the error of the given code."""

    def shape(w, lines, _rng):
        if code == 3:  # a line outside the sections that is no directive
            for i in range(lines):
                w.add(f"stray{i} text")
            return
        if code in (0, 1):
            w.add("!codeseg")
            for i in range(lines - 1):
                # 0: no instruction; 1: a jump to a label defined nowhere (up to 32767 of
                # them fit the code segment, the later ones overflow it).
                w.add(f"mov ax,q{i}" if code == 0 else f"jmp nowhere{i}")
            return
        w.add("!dataseg")
        if code == 5:
            w.add("fill ?65535")
        for i in range(lines - len(w.lines)):
            # 2: a bad number; 4: no blank; 5: a byte more than the segment holds.
            w.add({2: f"d{i} 12z", 4: f"d{i}", 5: f"d{i} 1"}[code])

    shape.__doc__ = f"Lines that each raise error {code}."
    return shape


def comments(w, lines, _rng):
    """Comment lines, blank lines and lines of blanks and tabs only."""
    w.add("!codeseg")
    for i in range(lines - 1):
        kind = i % 3
        if kind == 0:
            w.add(f"; comment line {i} with some words in it")
        elif kind == 1:
            w.add("")
        else:
            w.add(" \t  \t ")


def long_lines(w, lines, _rng):
    """Lines of about 300 characters: a statement spread by blanks and tabs behind its
    label, and a long comment. The first of them has a label of a million characters.
    The code segment fills after 65535 statements."""
    w.add("!codeseg")
    tail = "x" * 250
    w.add("L" * 1_000_000 + " : MOV AX,BX")
    for i in range(lines - 2):
        w.add(f"  Label{i}  :   MOV \t AX  ,  BX      ; {tail}")


def mixed(w, lines, rng):
    """A source of every kind of line: a data section with data lines of eight bytes, then a
    code section with labels, register moves, short jumps to nearby labels, comments and
    blank lines. Beyond 65535 bytes a segment is full and its further lines are overflows."""
    data_lines = lines // 8
    start_program(w)
    for i in range(data_lines):
        values = [rng.randrange(256) for _ in range(8)]
        w.data(f"d{i}", map(str, values), values)
    start_code(w)
    label = 0
    while len(w.lines) < lines - 3:
        kind = len(w.lines) % 8
        if kind == 0:
            w.add(f"l{label}:", f"l{label}:")
            label += 1
        elif kind == 3 and label > 1:
            jump = rng.choice(JUMPS)
            target = label - 1 if rng.randrange(2) else label + 1
            w.add(f"  {jump} l{target}")
        elif kind == 5:
            w.comment("a comment")
        elif kind == 6:
            w.add("")
        else:
            w.statement("  ", *rng.choice(ONE_BYTE + TWO_BYTES))
    # The labels that the last jumps name.
    w.add(f"l{label}:")
    w.add(f"l{label + 1}:")
    w.add("!endseg", "", "")


SHAPES = {
    "realistic": realistic,
    "labels": labels,
    "jumps": jumps,
    **{f"error{code}": error_lines(code) for code in range(6)},
    "comments": comments,
    "long": long_lines,
    "mixed": mixed,
    "valid": valid,
    "messy": messy,
    "colliding": colliding,
    "ordinary": ordinary,
}
# The shapes that have a counterpart for the GNU assembler and for NASM.
GAS_SHAPES = ("realistic", "messy", "mixed", "valid")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("shape", choices=sorted(SHAPES))
    parser.add_argument("lines", type=int)
    dialect = parser.add_mutually_exclusive_group()
    dialect.add_argument("--gas", action="store_true", help="write it for the GNU assembler")
    dialect.add_argument("--nasm", action="store_true", help="write it for NASM and yasm")
    parser.add_argument("--names", help="the label names of the colliding shape, one a line")
    parser.add_argument("-o", "--output", help="the file to write (default: standard output)")
    args = parser.parse_args()
    if (args.gas or args.nasm) and args.shape not in GAS_SHAPES:
        parser.error(f"--gas and --nasm are for the shapes {', '.join(GAS_SHAPES)}")
    if (args.shape == "colliding") != (args.names is not None):
        parser.error("--names is for the colliding shape, which needs it")
    dialect = "gas" if args.gas else "nasm" if args.nasm else "kelm"
    writer = MessyWriter(dialect, random.Random(2)) if args.shape == "messy" else Writer(dialect)
    if args.names:
        with open(args.names, encoding="ascii") as names:
            colliding(writer, args.lines, None, names.read().split())
    else:
        SHAPES[args.shape](writer, args.lines, random.Random(1))
    text = writer.text()
    if args.output:
        with open(args.output, "w", encoding="ascii", newline="\n") as out:
            out.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
