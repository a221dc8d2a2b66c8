// Feeds every file of the folders (or the files) named on the command line to the fuzz target, once
// each, as an ordinary test: the corpus and every input a fuzz run found stay checked by the gcc
// build under the sanitizers.
//
// To see whether memory grows from one input to the next: FUZZ_REPEAT=n feeds every file n times,
// FUZZ_ROUNDS=n feeds the whole list n times (inputs that differ), and FUZZ_MEMORY_EVERY=n prints the
// memory after every n inputs. Under a sanitizer the heap the program holds is printed beside the
// resident size, which also holds what the sanitizer keeps back of freed memory.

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
extern "C" __attribute__((weak)) std::size_t __sanitizer_get_current_allocated_bytes();

namespace {

long PositiveSetting(const char* name, long otherwise)
{
    const char* text = std::getenv(name);
    return text ? std::max(1L, std::strtol(text, nullptr, 10)) : otherwise;
}

void PrintMemory(long count, const char* what)
{
    std::ifstream status("/proc/self/statm");
    long pages = 0, resident = 0;
    status >> pages >> resident;
    if (__sanitizer_get_current_allocated_bytes)
        std::fprintf(stderr, "after %ld %s: %ld KB resident, %zu KB allocated\n", count, what, resident * 4,
            __sanitizer_get_current_allocated_bytes() / 1024);
    else
        std::fprintf(stderr, "after %ld %s: %ld KB resident\n", count, what, resident * 4);
}

} // namespace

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
    const long repeat = PositiveSetting("FUZZ_REPEAT", 1);
    const long rounds = PositiveSetting("FUZZ_ROUNDS", 1);
    const long every = PositiveSetting("FUZZ_MEMORY_EVERY", 0);
    const bool quiet = rounds > 1 || every > 0;
    long fed = 0;
    for (long round = 0; round < rounds; ++round) {
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!quiet)
                std::fprintf(stderr, "replay %s (%zu bytes)\n", file.c_str(), bytes.size());
            for (long i = 0; i < repeat; ++i) {
                LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
                if (repeat > 1 && (i + 1) % std::max(1L, repeat / 4) == 0)
                    PrintMemory(i + 1, "runs");
            }
            if (every > 0 && ++fed % every == 0)
                PrintMemory(fed, "inputs");
        }
        if (rounds > 1)
            PrintMemory(round + 1, "rounds");
    }
    // A crash or a sanitizer report ends the process before this line.
    std::printf("%zu passed, 0 failed\n", files.size());
    return files.empty() ? 1 : 0;
}
