/*
 * Writes one output file from start to finish, reporting any failure as false.
 */
#include "driver/output_file.h"

namespace kelm {

bool writeOutputFile(const std::string& name, OutputBuffer::Form form,
                     std::span<const FileIdentity> taken,
                     const std::function<void(OutputBuffer&)>& render) {
  const std::unique_ptr<OutputFile> file = createOutputFile(name, taken);
  if (!file) {
    return false;
  }
  OutputBuffer out(*file, form);
  render(out);
  // Must come before finish(), which closes the file: bytes still buffered would miss it.
  out.flush();
  return file->finish();
}

}  // namespace kelm
