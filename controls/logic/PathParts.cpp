/*
 * Finds three cut points in the path in one pass each way, then copies the four consecutive slices
 * between them, so untruncated parts joined together give the path back.
 */
#include "PathParts.h"

#include <cstring>

namespace mfc::logic {

namespace {
void CopyPart(char* out, std::size_t size, const char* from, std::size_t length) {
    // A caller may pass null or size 0 for a part it does not need; size - 1 below would wrap at
    // 0.
    if (!out || size == 0)
        return;
    const std::size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(out, from, n);
    out[n] = '\0';
}
}  // namespace

void SplitPath(const char* path, char* drive, std::size_t driveSize, char* dir, std::size_t dirSize, char* fname,
               std::size_t fnameSize, char* ext, std::size_t extSize) {
    if (!path)
        path = "";
    const std::size_t length = std::strlen(path);
    std::size_t start = 0;
    if (length >= 2 && path[1] == ':')
        start = 2;
    CopyPart(drive, driveSize, path, start);
    std::size_t nameStart = start;
    for (std::size_t i = start; i < length; ++i) {
        if (path[i] == '\\' || path[i] == '/')
            nameStart = i + 1;
    }
    CopyPart(dir, dirSize, path + start, nameStart - start);
    std::size_t dot = length;
    // Stopping at nameStart keeps directory dots out: "C:\a.b\c" has no extension, while ".rc" is
    // all extension with an empty title.
    for (std::size_t i = length; i > nameStart; --i) {
        if (path[i - 1] == '.') {
            dot = i - 1;
            break;
        }
    }
    CopyPart(fname, fnameSize, path + nameStart, dot - nameStart);
    CopyPart(ext, extSize, path + dot, length - dot);
}

}  // namespace mfc::logic
