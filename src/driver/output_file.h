#pragma once

#include <functional>
#include <string>

#include "driver/source_file.h"
#include "output/output_buffer.h"

namespace kelm {

// Creates the output file `name` (an existing one is emptied), lets `render` write it and
// closes it. Gives false when the file cannot be created, when it would be the source
// itself (under this name or through a link), or when a write or the close fails; the
// source is never touched, and an incomplete regular file is not left behind.
[[nodiscard]] bool writeOutputFile(const std::string& name, OutputBuffer::Form form,
                                   const FileIdentity& source,
                                   const std::function<void(OutputBuffer&)>& render);

}  // namespace kelm
