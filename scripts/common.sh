# shellcheck shell=bash
# What the scripts share. Sourced by them after they set root (the project folder); never run
# on its own.
: "${root:?set root to the project folder before sourcing scripts/common.sh}"

# One configuration per kind of build, each written here once, so that a suite, a measurement
# and a package made from the same kind of build are the same build. Later options override
# earlier ones.

# configure SOURCE BUILD [CMAKE OPTIONS...]: the one cmake configure line (Ninja).
configure() {
  local source="$1" build="$2"
  shift 2
  cmake -S "$source" -B "$build" -G Ninja "$@"
}

# WARNINGS_AS_ERRORS=ON (as CI sets it) makes every warning an error in the builds the tests
# run: the normal one (scripts/test passes it), the sanitizer and both Windows builds.
warnings_as_errors=(-DQUESTIONNAIRE_WARNINGS_AS_ERRORS="${WARNINGS_AS_ERRORS:-OFF}")

# configure_release BUILD [CMAKE OPTIONS...]: configures BUILD with the optimised build every
# script uses (Release, -O2), so that scripts sharing a build folder never rebuild each other's
# work.
configure_release() {
  local build="$1"
  shift
  configure "$root" "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    "$@" >/dev/null
}

# configure_sanitize BUILD: the same suite with AddressSanitizer and UndefinedBehaviorSanitizer.
configure_sanitize() {
  configure_release "$1" -DCMAKE_CXX_FLAGS_RELEASE="-O1" -DQUESTIONNAIRE_SANITIZE=ON \
    "${warnings_as_errors[@]}"
}

# configure_fuzz BUILD: the libFuzzer targets alone, built with clang.
configure_fuzz() {
  configure "$root" "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQUESTIONNAIRE_BUILD_FUZZERS=ON -DQUESTIONNAIRE_BUILD_GUI=OFF -DQUESTIONNAIRE_BUILD_TESTS=OFF \
    >/dev/null
}

# configure_windows SOURCE BUILD [CMAKE OPTIONS...]: a cross build for 64-bit Windows with
# mingw-w64, whose Qt tools (moc, rcc, uic) are the host's: the static Qt itself
# (scripts/build-qt-windows) and both Windows builds of the project below. Prints cmake's output.
windows_toolchain="$root/cmake/mingw-w64-x86_64.cmake"
configure_windows() {
  local source="$1" build="$2"
  shift 2
  configure "$source" "$build" -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake "$@"
}

# configure_windows_core BUILD: the core libraries and their tests for Windows, without Qt.
configure_windows_core() {
  configure_windows "$root" "$1" -DCMAKE_BUILD_TYPE=Release -DQUESTIONNAIRE_BUILD_GUI=OFF \
    "${warnings_as_errors[@]}" >/dev/null
}

# configure_windows_gui BUILD QT: both programs, their window tests and the start-up probes for
# Windows, for size, against the static Qt installed in QT (scripts/build-qt-windows).
configure_windows_gui() {
  local build="$1" qt="$2"
  # A build folder made against another Qt keeps that Qt's paths in its cache: start it afresh.
  if [ -f "$build/CMakeCache.txt" ] &&
    ! grep -qxF "QUESTIONNAIRE_QT_PREFIX:PATH=$qt" "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  fi
  configure_windows "$root" "$build" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DQUESTIONNAIRE_QT_PREFIX="$qt" -DQUESTIONNAIRE_BUILD_BENCH=ON "${warnings_as_errors[@]}" \
    >/dev/null
}

# Where a build puts each program, under its build folder; a Windows build adds .exe.
# shellcheck disable=SC2034
declare -gA program_paths=([Dovrel]=answer/Dovrel [Sumvik]=tally/Sumvik)

# The most a Windows program may weigh: 8 MB as Windows counts and shows file sizes (megabytes
# of 1,048,576 bytes). Forty pupils fetch each program from one share in the same minute, so no
# program may grow unnoticed (scripts/windows-gui-check).
# shellcheck disable=SC2034
exe_size_limit=$((8 * 1024 * 1024))

# use_wine_prefix PREFIX: runs wine from here on in a prefix of its own, quiet, 64-bit, and
# without the browser and .NET installers. A prefix already chosen by the caller is kept.
use_wine_prefix() {
  export WINEPREFIX="${WINEPREFIX:-$1}"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
}

# stop_wine: ends every program of the wine prefix, and its wine server.
stop_wine() {
  wineserver -k 2>/dev/null || true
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

# signing_certificate_given: whether the environment names a code-signing certificate for
# scripts/sign (SIGN_PKCS12, or SIGN_PKCS11_MODULE with its key and certificate); without one,
# the Windows programs and the MSI are made unsigned.
signing_certificate_given() {
  [ -n "${SIGN_PKCS12:-}" ] || [ -n "${SIGN_PKCS11_MODULE:-}" ]
}
