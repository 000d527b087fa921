// A download in a process of its own (the proxy test; downloads timed by hand):
//   vmail_fetch_child <base address> <recipient id> <uid> <output file> [listed size]
// Exit code 0 when the message was fetched and written.
#include <cstdio>
#include <cstdlib>

#include "videomail/VMailSrvConnection.h"

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) return 2;
  CVMailSrvConnection connection(nullptr, 10000);
  connection.SetServerUrl(argv[1]);
  BYTE* data = nullptr;
  DWORD length = 0;
  const uint32_t listedSize = argc == 6 ? static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10)) : 0;
  if (!connection.GetMailMessage(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)), argv[3], listedSize, &data,
                                 &length))
    return 1;
  FILE* out = std::fopen(argv[4], "wb");
  const bool written = out && std::fwrite(data, 1, length, out) == length;
  if (out) std::fclose(out);
  std::free(data);
  return written ? 0 : 1;
}
