// Stands in for the updater: appends its command line and a line break to
// the file named by LM_UPDATER_LOG, then exits.
#include <windows.h>

#include <cstdio>

int main() {
  char log[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("LM_UPDATER_LOG", log, MAX_PATH)) return 1;
  FILE* out = std::fopen(log, "ab");
  if (!out) return 1;
  std::fprintf(out, "%s\n", GetCommandLineA());
  return std::fclose(out) == 0 ? 0 : 1;
}
