// The language of the page: the one chosen before (kept in the browser), else Russian when
// the browser prefers it, English otherwise; and the page's own texts in it (index.html's
// data-text, data-title and data-label name keys of texts.js).

import { storedLanguage } from "./kept.js";
import { languages, preferredLanguage } from "./texts.js";

// {code, texts}: the language the page opens in, which the parts read whenever they tell
// something.
export function openingLanguage() {
  const kept = storedLanguage();
  const code =
    languages[kept] !== undefined
      ? kept
      : preferredLanguage([...(navigator.languages ?? []), navigator.language]);
  return { code, texts: languages[code] };
}

// Tells the page's texts in `language.code` (its texts too), and the editors' names: each
// of `editors` is [EditorView, key].
export function applyLanguage(language, editors) {
  const texts = languages[language.code];
  language.texts = texts;
  document.documentElement.lang = language.code;
  document.title = texts.pageTitle;
  for (const node of document.querySelectorAll("[data-text]")) {
    node.textContent = texts[node.dataset.text];
  }
  for (const node of document.querySelectorAll("[data-title]")) {
    node.title = texts[node.dataset.title];
  }
  for (const node of document.querySelectorAll("[data-label]")) {
    node.setAttribute("aria-label", texts[node.dataset.label]);
  }
  document.getElementById("language").value = language.code;
  for (const [view, key] of editors) {
    view.contentDOM.setAttribute("aria-label", texts[key]);
  }
}
