// Code page 866, the code page of every text kelm reads and writes. The browser's own decoder
// knows it; the encoder is its inverse, byte by byte.

const decoder = new TextDecoder("ibm866");

const byteOfCharacter = (() => {
  const table = new Map();
  const all = new Uint8Array(256);
  for (let byte = 0; byte < 256; ++byte) {
    all[byte] = byte;
  }
  const characters = decoder.decode(all);
  for (let byte = 0; byte < 256; ++byte) {
    table.set(characters.charCodeAt(byte), byte);
  }
  return table;
})();

export function decodeCp866(bytes) {
  return decoder.decode(bytes);
}

// The byte kelm reads in place of a character that code page 866 has no byte for: "?", an
// ordinary character of a comment or a name, and no blank, comma, colon or ";" that would
// change how the rest of the line is read.
export const standIn = 0x3f;

// The bytes of `text` in code page 866, and every character that has no byte there, with its
// offset in the text (in UTF-16 units). Such a character is never dropped: it stands as one
// "?" for each of its UTF-16 units (an emoji as "??"), so that a byte's offset in a line is
// its column in the editor, and the caller gets `unencodable` to tell of it.
export function encodeCp866(text) {
  const bytes = new Uint8Array(text.length);
  const unencodable = [];
  for (let offset = 0; offset < text.length; ) {
    const codePoint = text.codePointAt(offset);
    const width = codePoint > 0xffff ? 2 : 1;
    const byte = width === 1 ? byteOfCharacter.get(codePoint) : undefined;
    if (byte === undefined) {
      unencodable.push({ offset, width, character: String.fromCodePoint(codePoint) });
      bytes.fill(standIn, offset, offset + width);
    } else {
      bytes[offset] = byte;
    }
    offset += width;
  }
  return { bytes, unencodable };
}

// What to write instead of a character without a byte in code page 866: the typographic
// quotes, dashes and ellipsis that an editor's autocorrection makes, as plain ones; any other
// character as the "?" kelm reads in its place.
const replacements = new Map([
  ...[..."«»„“”‟″"].map((character) => [character, '"']),
  ...[..."‘’‚‛′"].map((character) => [character, "'"]),
  ...[..."‐‑‒–—―−"].map((character) => [character, "-"]),
  ["…", "..."],
]);
export function replacementOf(character) {
  return replacements.get(character) ?? "?".repeat(character.length);
}

// A file's text as the editor shows it, and the encoding it was read in: UTF-8 when its
// bytes are valid UTF-8, code page 866 otherwise.
export function decodeSourceFile(bytes) {
  try {
    const text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
    return { text, encoding: "utf-8" };
  } catch {
    return { text: decodeCp866(bytes), encoding: "ibm866" };
  }
}

// Bytes of the source (a label's name) in the encoding its file was read in.
export function decodeAs(encoding, bytes) {
  return encoding === "utf-8" ? new TextDecoder("utf-8").decode(bytes) : decodeCp866(bytes);
}

// The byte offset `byteOffset` of a line's bytes as a column of its text, read in `encoding`.
export function columnOfByte(encoding, lineText, byteOffset) {
  if (encoding !== "utf-8") {
    return Math.min(byteOffset, lineText.length);
  }
  let bytes = 0;
  let column = 0;
  while (column < lineText.length && bytes < byteOffset) {
    const codePoint = lineText.codePointAt(column);
    bytes += codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
    column += codePoint > 0xffff ? 2 : 1;
  }
  return column;
}
