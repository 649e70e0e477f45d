// nxstylegen: makes the program's own style file and its colour lists from their source.
//
//   nxstylegen SOURCE.style OUT_FOLDER
//
// Writes "<style name>.vsf" and every colour list of the source into OUT_FOLDER and prints
// the files written; a fault of the source is reported with its line and exit code 1.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/OwnStyleSource.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: nxstylegen SOURCE.style OUT_FOLDER\n");
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "nxstylegen: cannot read %s\n", argv[1]);
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    TOwnStyleSource source;
    source.Parse(text.str());
    for (const String& file : source.WriteFiles(Utf8ToString(argv[2]))) std::printf("%s\n", StringToUtf8(file).c_str());
    return 0;
  } catch (const Exception& e) {
    std::fprintf(stderr, "nxstylegen: %s: %s\n", argv[1], StringToUtf8(e.Message()).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nxstylegen: %s: %s\n", argv[1], e.what());
    return 1;
  }
}
