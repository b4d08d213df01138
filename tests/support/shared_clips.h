#pragma once
/// The game's clips, synthesised once for all the tests of a binary (header-only: tests that
/// include it link zo_audio).
#include <memory>

#include "platform/audio/clip_library.h"

namespace zo::test {

inline std::shared_ptr<const ClipLibrary> SharedClips() {
    static const std::shared_ptr<const ClipLibrary> clips =
        std::make_shared<const ClipLibrary>(ClipLibrary::Synthesize());
    return clips;
}

}  // namespace zo::test
