// What the page reads from kelm's outputs to show them beside the source: the listing's name
// line, the source line of a listing row, and the parts of the image.

// The listing's name as kelm writes it on its "Файл:" line: the bytes of the name as given
// (UTF-8 in the page), inside a text in code page 866. The view shows that line with the name
// as given; the other lines, and every download, stay as kelm wrote them.
export function readableListing(listingText, listingName, decodeCp866) {
  const written = "\r\nФайл:" + decodeCp866(new TextEncoder().encode(listingName)) + "\r\n";
  const at = listingText.indexOf(written);
  if (at < 0 || at > listingText.indexOf("\r\n") + 2) {
    return listingText;
  }
  return (
    listingText.slice(0, at) +
    "\r\nФайл:" +
    listingName +
    "\r\n" +
    listingText.slice(at + written.length)
  );
}

// A listing row begins with its source line number, right-aligned in four columns; a row
// that goes on with further data values begins with a tab and belongs to the row above. The
// header and the trailer belong to no source line.
// `rowText(i)` gives the listing's row i, counted from 0.
export function sourceLineOfListingRow(rowText, rowIndex) {
  const headerRows = 6;
  for (let row = rowIndex; row >= headerRows; --row) {
    const text = rowText(row);
    const match = /^ *(\d+)( |\t|$)/.exec(text);
    if (match) {
      return Number(match[1]);
    }
    if (!text.startsWith("\t")) {
      return null;
    }
  }
  return null;
}

function sizeAt(image, offset) {
  return image[offset] | (image[offset + 1] << 8);
}

// The image's three parts: "s" and the stack size, "d", the data size and the data bytes,
// "c", the code size and the code bytes. None when the bytes are not of that form.
export function imageParts(image) {
  if (image.length < 9 || image[0] !== 0x73 || image[3] !== 0x64) {
    return null;
  }
  const stackSize = sizeAt(image, 1);
  const dataSize = sizeAt(image, 4);
  const codeTag = 6 + dataSize;
  if (image[codeTag] !== 0x63 || image.length !== codeTag + 3 + sizeAt(image, codeTag + 1)) {
    return null;
  }
  return {
    stackSize,
    data: { offset: 6, bytes: image.subarray(6, codeTag) },
    code: { offset: codeTag + 3, bytes: image.subarray(codeTag + 3) },
  };
}

const byteHex = Array.from({ length: 256 }, (_, byte) => byte.toString(16).padStart(2, "0"));
const byteText = Array.from({ length: 256 }, (_, byte) =>
  byte >= 0x20 && byte < 0x7f ? String.fromCharCode(byte) : ".",
);

// Rows of sixteen bytes: the segment address, the bytes, and their ASCII.
export function hexRows(bytes) {
  const rows = [];
  for (let start = 0; start < bytes.length; start += 16) {
    const end = Math.min(start + 16, bytes.length);
    let cells = "";
    let text = "";
    for (let at = start; at < end; ++at) {
      cells += (at === start ? "" : " ") + byteHex[bytes[at]];
      text += byteText[bytes[at]];
    }
    rows.push(`${start.toString(16).padStart(4, "0")}  ${cells.padEnd(47)}  ${text}`);
  }
  return rows;
}
