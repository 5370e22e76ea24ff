// Runs a fuzz target once on each file named on the command line, for builds
// without libFuzzer. A crash or a sanitizer report fails the run.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    std::vector<uint8_t> input((std::istreambuf_iterator<char>(in)), {});
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("ran %d inputs\n", argc - 1);
  return 0;
}
