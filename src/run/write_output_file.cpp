/*
 * Takes one output from creation to its finished state, with the content left to `render`.
 */
#include "run/write_output_file.h"

namespace kelm {

bool writeOutputFile(const std::string& name, OutputBuffer::Form form,
                     std::vector<FileIdentity>& taken,
                     const std::function<void(OutputBuffer&)>& render) {
  const std::unique_ptr<OutputFile> file = createOutputFile(name, taken);
  if (!file) {
    return false;
  }
  OutputBuffer out(*file, form);
  render(out);
  out.flush();
  if (!file->finish()) {
    return false;
  }
  // Reached only after finish() succeeded, so a failed output leaves `taken` as it was.
  const std::vector<FileIdentity> written = file->identities();
  taken.insert(taken.end(), written.begin(), written.end());
  return true;
}

}  // namespace kelm
