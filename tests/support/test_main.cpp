// The main of every test binary: tests run without a screen or a sound card unless the caller
// names real drivers (SDL_VIDEODRIVER / SDL_AUDIODRIVER set in the environment win).
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
