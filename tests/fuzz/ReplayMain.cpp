// Feeds every file of the folders (or the files) named on the command line to the fuzz target, once
// each, as an ordinary test: the corpus and every input a fuzz run found stay checked by the gcc
// build under the sanitizers.

#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                    files.push_back(entry.path());
        } else if (std::filesystem::exists(path)) {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    // FUZZ_REPEAT=n feeds every file n times, to see whether memory grows from one input to the next.
    const char* repeatText = std::getenv("FUZZ_REPEAT");
    const long repeat = repeatText ? std::max(1L, std::strtol(repeatText, nullptr, 10)) : 1;
    int passed = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay %s (%zu bytes)\n", file.c_str(), bytes.size());
        for (long i = 0; i < repeat; ++i) {
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            if (repeat > 1 && (i + 1) % (repeat / 4 > 0 ? repeat / 4 : 1) == 0) {
                std::ifstream status("/proc/self/statm");
                long pages = 0, resident = 0;
                status >> pages >> resident;
                std::fprintf(stderr, "  after %ld runs: %ld KB resident\n", i + 1, resident * 4);
            }
        }
        ++passed;
    }
    // A crash or a sanitizer report ends the process before this line.
    std::printf("%d passed, 0 failed\n", passed);
    return passed > 0 ? 0 : 1;
}
