# The arm64 root of scripts/cross-arm64.sh (the cross compiler, qemu-user and the arm64 libraries,
# made with mmdebstrap under ~/.cache/zeltaorvo/cross-arm64/), and running commands in it.
# Sourced by the scripts that use it; needs root for the chroot.
arm64_cache=${ZO_CROSS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zeltaorvo/cross-arm64}
arm64_chroot=$arm64_cache/root

# Fails with one line unless scripts/cross-arm64.sh has made the root.
arm64_root_ready() {
  [ -f "$arm64_chroot/.zeltaorvo-root" ] ||
    { echo "no arm64 root in $arm64_chroot: run scripts/cross-arm64.sh first" >&2; return 1; }
  mkdir -p "$arm64_cache/ccache" "$arm64_chroot/ccache"
}

# in_root TREE COMMAND...: runs COMMAND in the root, in a mount namespace of its own (the mounts go
# with it), with the folder TREE at its own path, the working folder, and the compiler cache beside
# the root.
in_root_at() {
  local tree=$1
  shift
  mkdir -p "$arm64_chroot$tree"
  unshare --mount --propagation private -- sh -ec '
    chroot=$1 root=$2 cache=$3; shift 3
    mount -t proc proc "$chroot/proc"
    mount --rbind /dev "$chroot/dev"
    mount --bind "$root" "$chroot$root"
    mount --bind "$cache/ccache" "$chroot/ccache"
    exec chroot "$chroot" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
      CCACHE_DIR=/ccache CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 sh -ec "cd \"$root\" && exec \"\$@\"" sh "$@"' \
    sh "$arm64_chroot" "$tree" "$arm64_cache" "$@"
}
