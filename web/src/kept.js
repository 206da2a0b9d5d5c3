// What the page keeps in this browser's local storage for the next visit: the source's text
// and name, its bytes while they are those of a file opened and not edited, and the language
// of the page. Where the browser keeps nothing (or no more), the page works on without.

const storageKeys = {
  source: "kelm.source",
  bytes: "kelm.bytes",
  name: "kelm.name",
  language: "kelm.language",
};

export function storedLanguage() {
  try {
    return localStorage.getItem(storageKeys.language);
  } catch {
    return null;
  }
}

export function keepLanguage(code) {
  try {
    localStorage.setItem(storageKeys.language, code);
  } catch {
    // The choice holds for this visit.
  }
}

function bytesFromBase64(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

// The program kept in this browser, or null.
export function storedProgram() {
  try {
    const text = localStorage.getItem(storageKeys.source);
    if (text === null) {
      return null;
    }
    const name = localStorage.getItem(storageKeys.name) ?? "prog.asm";
    const bytes = localStorage.getItem(storageKeys.bytes);
    return bytes !== null ? { name, bytes: bytesFromBase64(bytes), text } : { name, text };
  } catch {
    return null;
  }
}

// Keeps the source {name, text, bytes}; a source too large for the browser's storage is not
// kept, and the one kept before stays.
export function keepProgram({ name, text, bytes }) {
  try {
    // The bytes go first and come last, so that bytes never stand beside another text.
    localStorage.removeItem(storageKeys.bytes);
    localStorage.setItem(storageKeys.source, text);
    localStorage.setItem(storageKeys.name, name);
    if (bytes) {
      let binary = "";
      for (let start = 0; start < bytes.length; start += 0x8000) {
        binary += String.fromCharCode(...bytes.subarray(start, start + 0x8000));
      }
      localStorage.setItem(storageKeys.bytes, btoa(binary));
    }
  } catch {
    // Nothing to do: the page works on without it.
  }
}
