// Reads fields out of arbitrary post data as the HTML view does for "app:"
// forms: the first byte's worth of input names the field, the rest is the
// data. A value never grows beyond the field it came from.
#include "PostData.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t nameLength = data[0] % 8;
    if (size - 1 < nameLength)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string_view name = input.substr(0, nameLength);
    const std::string_view postData = input.substr(nameLength);
    if (lmhtml::ValueFromPostData(postData, name).size() > postData.size())
        std::abort();
    if (lmhtml::ProcessCharCodes(postData).size() > postData.size())
        std::abort();
    return 0;
}
