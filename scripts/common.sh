# shellcheck shell=bash
# What the scripts share. Sourced by them after they set root (the project folder); never run
# on its own.
: "${root:?set root to the project folder before sourcing scripts/common.sh}"

# configure_release BUILD [CMAKE OPTIONS...]: configures BUILD with the optimised build every
# script uses (Release, -O2), so that scripts sharing a build folder never rebuild each other's
# work. Later options override earlier ones (the sanitizer build sets its own flags).
configure_release() {
  local build="$1"
  shift
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" "$@" >/dev/null
}

# use_wine_prefix PREFIX: runs wine from here on in a prefix of its own, quiet, 64-bit, and
# without the browser and .NET installers. A prefix already chosen by the caller is kept.
use_wine_prefix() {
  export WINEPREFIX="${WINEPREFIX:-$1}"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
}

# The libFuzzer targets, each fuzz/fuzz_<name>.cpp with its seeds in fuzz/corpus/<name>/.
# shellcheck disable=SC2034
fuzz_targets=(definition answer_file result_file platform_names)

# The Qt for Windows is built from Debian's qt6-base source of the same version as the host's
# Qt tools (scripts/build-qt-windows), with the changes in qt_patch_folder: one folder of
# patches per Qt version, since a patch that fits one version may not fit the next.
qt_source_version() {
  dpkg-query -W -f='${Version}' qt6-base-dev-tools
}
qt_upstream_version() {
  local version
  version="$(qt_source_version)"
  version="${version#*:}"
  echo "${version%%[+-]*}"
}
qt_patch_folder() {
  echo "$root/packaging/windows/qt-patches/$(qt_upstream_version)"
}

# project_version BUILD: the version BUILD was configured with (project() in CMakeLists.txt).
project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}
