// A program in the address's fragment, so that a link hands it on with no server:
//   #name=NAME&code=TEXT   the editor's text, compressed
//   #name=NAME&bytes=BYTES the bytes of a file opened and not edited, compressed
// and `embed` among them for the embedded page (editor and listing only). The compressed
// parts are lz-string's URI-safe form; the name is percent-encoded.

import LZString from "lz-string";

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

// The program of a fragment: {name, text} or {name, bytes}, with `embed`; {broken: true} when
// the fragment names a program that cannot be read; null when it names none.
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
  // lz-string gives null or an empty text for what it cannot read.
  const packed = fields.get("code") ?? fields.get("bytes");
  let unpacked = null;
  try {
    unpacked = LZString.decompressFromEncodedURIComponent(packed);
  } catch {
    unpacked = null;
  }
  const empty = LZString.compressToEncodedURIComponent("");
  if (unpacked === null || (unpacked === "" && packed !== empty)) {
    return { embed, broken: true };
  }
  if (fields.has("code")) {
    return { embed, program: { name, text: unpacked } };
  }
  const bytes = new Uint8Array(unpacked.length);
  for (let at = 0; at < unpacked.length; ++at) {
    const code = unpacked.charCodeAt(at);
    if (code > 0xff) {
      return { embed, broken: true };
    }
    bytes[at] = code;
  }
  return { embed, program: { name, bytes } };
}
