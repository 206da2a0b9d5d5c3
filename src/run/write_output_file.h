#pragma once

#include <functional>
#include <string>
#include <vector>

#include "output/output_buffer.h"
#include "platform/platform.h"

namespace kelm {

// Creates the output file `name`, lets `render` write it and finishes it, then adds the
// files it is to `taken`. Gives false when the file cannot be created, when it would be
// one of the files `taken` (under this name or through a link), or when a write or the
// finishing fails; the files taken are never touched, and an incomplete file is not left
// behind.
[[nodiscard]] bool writeOutputFile(const std::string& name, OutputBuffer::Form form,
                                   std::vector<FileIdentity>& taken,
                                   const std::function<void(OutputBuffer&)>& render);

}  // namespace kelm
