// A program in the address's fragment, so that a link hands it on with no server:
//   #name=NAME&code=TEXT   the editor's text, compressed
//   #name=NAME&bytes=BYTES the bytes of a file opened and not edited, compressed
// and `embed` among them for the embedded page (editor and listing only). The compressed
// parts are lz-string's URI-safe form; the name is percent-encoded. A link holds a program
// of mostSharedCharacters at most: one that unpacks to more is refused, unpacked no further.

import LZString from "lz-string";

// Over ten times a long class program (2,000 lines of 80 characters), nearly twice the
// largest program the page is timed on (1 MB, which fills both segments): a link of more is
// made to stop the page, not to be read. Characters of a text, bytes of a file.
export const mostSharedCharacters = 2_000_000;

// The bytes as a string of one character per byte, which lz-string compresses as well as a
// text.
function bytesAsText(bytes) {
  let text = "";
  for (let start = 0; start < bytes.length; start += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(start, start + 0x8000));
  }
  return text;
}

export function shareFragment({ name, text, bytes, embed = false }) {
  const parts = [];
  if (embed) {
    parts.push("embed");
  }
  parts.push(`name=${encodeURIComponent(name)}`);
  if (bytes) {
    parts.push(`bytes=${LZString.compressToEncodedURIComponent(bytesAsText(bytes))}`);
  } else {
    parts.push(`code=${LZString.compressToEncodedURIComponent(text)}`);
  }
  return "#" + parts.join("&");
}

// The values of the characters of lz-string's URI-safe form, six bits each; -1 for none.
const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-$";
const valueOf = new Int8Array(128).fill(-1);
for (const [value, character] of [...alphabet].entries()) {
  valueOf[character.charCodeAt(0)] = value;
}

// What LZString.decompressFromEncodedURIComponent makes of `packed`, stopping as soon as the
// text would pass `most` characters: {text}, {tooLarge: true}, or {broken: true} for what
// is no such form (cut, or a character outside its alphabet). The form is a stream of codes,
// the first bit lowest, from the highest of each character's six: 0 or 1 adds a character
// of 8 or 16 bits to the dictionary, 2 ends the text, any other names an entry of it (or the
// next one, the last entry and its own first character); each entry read adds the one before
// it and its first character. The width of a code grows by a bit whenever the dictionary
// outgrows it. An entry is at most as long as the text before it, so that the work stays
// within the limit.
function unpack(packed, most) {
  let at = 0;
  let value = 0;
  let mask = 0;
  // The next `count` bits, or -1 past the end.
  const read = (count) => {
    let bits = 0;
    for (let bit = 0; bit < count; ++bit) {
      if (mask === 0) {
        const code = at < packed.length ? packed.charCodeAt(at++) : 128;
        value = code < 128 ? valueOf[code] : -1;
        if (value < 0) {
          return -1;
        }
        mask = 32;
      }
      if (value & mask) {
        bits |= 1 << bit;
      }
      mask >>= 1;
    }
    return bits;
  };
  const broken = { broken: true };
  const first = read(2);
  if (first === 2) {
    return { text: "" };
  }
  const firstCharacter = first === 0 || first === 1 ? read(first === 0 ? 8 : 16) : -1;
  if (firstCharacter < 0) {
    return broken;
  }
  // Codes 0 to 2 are no entries.
  const entries = ["", "", "", String.fromCharCode(firstCharacter)];
  const pieces = [entries[3]];
  let length = 1;
  let last = entries[3];
  let width = 3;
  let untilWider = 4;
  const added = () => {
    if (--untilWider === 0) {
      untilWider = 2 ** width;
      ++width;
    }
  };
  for (;;) {
    let code = read(width);
    if (code < 0) {
      return broken;
    }
    if (code === 2) {
      return { text: pieces.join("") };
    }
    if (code < 2) {
      const character = read(code === 0 ? 8 : 16);
      if (character < 0) {
        return broken;
      }
      code = entries.push(String.fromCharCode(character)) - 1;
      added();
    }
    let entry = entries[code];
    if (code === entries.length) {
      entry = last + last[0];
    } else if (code > entries.length) {
      return broken;
    }
    length += entry.length;
    if (length > most) {
      return { tooLarge: true };
    }
    pieces.push(entry);
    entries.push(last + entry[0]);
    added();
    last = entry;
  }
}

// The program of a fragment: {name, text} or {name, bytes}, with `embed`; {broken: true} when
// the fragment names a program that cannot be read, {tooLarge: true} when it would unpack
// to more than mostSharedCharacters; null when it names none.
export function readFragment(fragment) {
  const fields = new Map();
  for (const part of fragment.replace(/^#/, "").split("&")) {
    if (part) {
      const equals = part.indexOf("=");
      const key = equals < 0 ? part : part.slice(0, equals);
      fields.set(key, equals < 0 ? "" : part.slice(equals + 1));
    }
  }
  const embed = fields.has("embed");
  if (!fields.has("code") && !fields.has("bytes")) {
    return embed ? { embed, program: null } : null;
  }
  let name = "prog.asm";
  try {
    name = decodeURIComponent(fields.get("name") ?? "") || name;
  } catch {
    return { embed, broken: true };
  }
  // As lz-string reads its form: a blank for a plus sign.
  const packed = (fields.get("code") ?? fields.get("bytes")).replace(/ /g, "+");
  const { text, tooLarge } = unpack(packed, mostSharedCharacters);
  if (tooLarge) {
    return { embed, tooLarge: true };
  }
  // The empty text has one form; anything else that reads as empty is damaged.
  if (text === undefined || (text === "" && packed !== LZString.compressToEncodedURIComponent(""))) {
    return { embed, broken: true };
  }
  if (fields.has("code")) {
    return { embed, program: { name, text } };
  }
  const bytes = new Uint8Array(text.length);
  for (let at = 0; at < text.length; ++at) {
    const code = text.charCodeAt(at);
    if (code > 0xff) {
      return { embed, broken: true };
    }
    bytes[at] = code;
  }
  return { embed, program: { name, bytes } };
}
