// Draws the directory tests' stand-in for the program's "Online" bitmap (a
// program of the build machine): online_test.bmp, a green square, 10 x 10.
#include <cstdio>
#include <string>

#include "ArtFiles.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: directory_test_art OUTPUT_FOLDER\n");
    return 2;
  }
  const art::Image online(10, 10, art::Opaque(40, 170, 60));
  return art::WriteFile(std::string(argv[1]) + "/online_test.bmp", art::Bmp(online)) ? 0 : 1;
}
