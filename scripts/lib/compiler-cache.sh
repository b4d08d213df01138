# Sourced by ./test and scripts/test-asan.sh: their builds go through ccache (scripts/setup.sh
# installs it) unless the caller named a launcher of its own; CCACHE_DISABLE=1 turns it off. The
# cache lives outside the clone, in ccache's own folder, so a second run on the same machine compiles
# only what changed; paths count from the clone's root, so every clone shares it.
if command -v ccache >/dev/null && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
