// Every text of the page itself, in one place. kelm's own texts (the console, the listing,
// the report) come from the assembler, decoded from code page 866.

export const texts = {
  assembling: "Assembling…",
  pending: "Changed: assembling shortly (Ctrl+Enter: now)",
  assembled: (milliseconds) => `Assembled in ${milliseconds.toFixed(0)} ms`,
  loading: "Loading the assembler…",
  stopped: (message) => `kelm stopped: ${message}`,
  notAssembled: "Not assembled: the source has characters without a byte in code page 866.",
  unencodable: (character) =>
    `The character «${character}» (U+${character.codePointAt(0).toString(16).toUpperCase().padStart(4, "0")}) has no byte in code page 866`,
  badName: "The source name must be a file name: not empty, no «/».",
  errorRow: (line, message) => `line ${line}: ${message}`,
  moreErrors: (count) => `… and ${count} more: the listing and the report show every error.`,
  noImage: "No image was written.",
  noListing: "No listing was written.",
  stack: (size) => `Stack: ${size} bytes`,
  dataSegment: (size) => `Data segment: ${size} bytes`,
  codeSegment: (size) => `Code segment: ${size} bytes`,
  errorsTab: (count) => `Errors (${count})`,
  openedFile: (name, encoding) => `Opened ${name} (shown as ${encoding})`,
};
