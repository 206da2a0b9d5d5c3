// The buttons that hand out the outputs of the run shown (its image, listing and report)
// exactly as kelm wrote them, named after the source name.

const element = (id) => document.getElementById(id);

function download(bytes, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  link.download = name;
  link.click();
  // The download reads the blob after this handler; it is let go once that has begun.
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// Hands out the outputs of the answer `latest()` gives; the function it returns shows the
// buttons for an answer.
export function downloadButtons(latest) {
  const downloads = [
    { button: element("download-listing"), output: "listing", name: "listingName" },
    { button: element("download-image"), output: "image", name: "imageName" },
    { button: element("download-report"), output: "report", name: "reportName" },
  ];
  for (const { button, output, name } of downloads) {
    button.addEventListener("click", () => download(latest()[output], latest()[name]));
  }
  // The buttons name the outputs of the source name, also when nothing was assembled.
  return function showDownloads(result) {
    const names = result?.names ?? result;
    for (const { button, output, name } of downloads) {
      button.disabled = !result?.[output];
      button.textContent = names?.[name] ?? button.dataset.extension;
    }
  };
}
