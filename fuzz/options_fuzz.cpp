// The command line (argv): the input's bytes split at NUL bytes are the words after the program's
// name. Any words either are refused with one line or read into options; reading the same words
// twice gives the same verdict.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "fuzz_quiet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    fuzz::SilenceLog();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words{"zeltaorvo"};
    for (std::size_t start = 0; start <= bytes.size() && words.size() < 64;) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        words.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    std::string error, again;
    const bool read = ParseOptions(argc, argv.data(), error).has_value();
    if (!read && (error.empty() || error.find('\n') != std::string::npos)) fuzz::Fail("a refusal is not one line");
    if (ParseOptions(argc, argv.data(), again).has_value() != read || again != error)
        fuzz::Fail("the same words read two ways");
    return 0;
}
