# Sourced by the web scripts: the toolchain's environment and the installation of its packages.

# Debian's Emscripten runs its JavaScript tools with whatever `node` is first on PATH; their
# modules (acorn and the like) are Debian packages, found through NODE_PATH.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# install_packages <debian packages...>: installs the missing ones.
install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# The compiler and what building the libraries from their Debian sources needs (dpkg-dev unpacks
# them, tclsh generates SQLite's single file); fonttools cuts the page's fonts down.
install_web_tools() {
  install_packages emscripten dpkg-dev tcl make cmake ninja-build fonts-dejavu-core fonttools
}
