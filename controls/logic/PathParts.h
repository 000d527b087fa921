#pragma once
// A path split into drive, directory, file title and extension, each part
// cut to the size of the member that holds it.

#include <cstddef>

namespace mfc::logic {

// drive: "X:" or empty; dir: up to and including the last '\' or '/';
// ext: from the last '.' of the file name on; fname: the rest. Each output
// is zero-terminated within its size.
void SplitPath(const char* path, char* drive, std::size_t driveSize, char* dir, std::size_t dirSize, char* fname,
               std::size_t fnameSize, char* ext, std::size_t extSize);

}  // namespace mfc::logic
