#pragma once
// Shared by the fuzz entry points: the readers log every text they read, which would drown the
// fuzzer's output, so the log is silenced once.
#include <cstdio>
#include <cstdlib>

#include "platform/core/log.h"

namespace zo::fuzz {

inline void SilenceLog() {
    static const bool silenced = [] {
        Log::SetConsole(false);
        return true;
    }();
    (void)silenced;
}

/// Stops the run with a message: the fuzzer records the input that got here.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace zo::fuzz
