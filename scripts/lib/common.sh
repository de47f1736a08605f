# Shared by scripts/run and scripts/test: Debian packages, configure and build.

VELTRANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
VELTRANE_BUILD=${VELTRANE_BUILD:-$VELTRANE_ROOT/build}

# Everything the build, the app and the tests need, all from Debian 12.
VELTRANE_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-httpserver-dev libqt6sql6-sqlite
    qcoro-qt6-dev nlohmann-json3-dev qtkeychain-qt6-dev
    qt6-declarative-dev qml6-module-qtquick qml6-module-qtquick-controls
    qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qtquick-window
    qml6-module-qtqml-workerscript qml6-module-qttest
    qml6-module-qtqml qml6-module-qtqml-models libqt6svg6
    qml6-module-qt-labs-folderlistmodel
    fonts-inter fonts-material-design-icons-iconfont chromium
    dbus gnome-keyring tzdata
    parallel
    zlib1g-dev libssl-dev libxml2-dev qt6-l10n-tools
    desktop-file-utils appstream dpkg-dev file
)

ensure_packages() {
    local missing=()
    local pkg
    for pkg in "${VELTRANE_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    cmake -S "$VELTRANE_ROOT" -B "$VELTRANE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$VELTRANE_BUILD" "$@"
}

# Runs a command against a throw-away home, the offscreen platform, and a
# private session bus with an unlocked Secret Service, so nothing it stores outlives it or
# reaches the user's own. Every process of the run carries VELTRANE_TEST_RUN in its
# environment: a process of the run, or a veltrane-* folder it made in the temporary folder,
# still there at its end fails the run.
run_in_throwaway_session() {
    local scratch
    scratch=$(mktemp -d /tmp/veltrane-XXXXXX)
    mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/runtime"
    # What was there before the run is not the run's.
    _veltrane_folders >"$scratch/folders-before"
    chmod 700 "$scratch/runtime"
    local run_id=${scratch##*/}
    local status=0
    trap "_end_throwaway_session '$scratch' '$run_id' >/dev/null 2>&1; trap - INT TERM; exit 130" INT
    trap "_end_throwaway_session '$scratch' '$run_id' >/dev/null 2>&1; trap - INT TERM; exit 143" TERM
    HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data \
        XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=offscreen \
        VELTRANE_TEST_RUN=$run_id \
        dbus-run-session -- env -u TESSIVO_GEMINI_BASE_URL -u GEMINI_API_KEY \
        "$VELTRANE_ROOT/tests/with_secret_service.sh" "$@" || status=$?
    if ! _end_throwaway_session "$scratch" "$run_id" && [ "$status" -eq 0 ]; then
        status=1
    fi
    trap - INT TERM
    return "$status"
}

# The veltrane-* folders in the temporary folder.
_veltrane_folders() {
    find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'veltrane-*' -type d 2>/dev/null | sort
}

# The processes whose environment names the run.
_processes_of_run() {
    grep -lzx "VELTRANE_TEST_RUN=$1" /proc/[0-9]*/environ 2>/dev/null |
        sed -n 's|^/proc/\([0-9]*\)/environ$|\1|p' | grep -vx "$$" || true
}

# Reports what the run left behind (processes get a few seconds to finish on their own),
# ends its processes, and fails when there was any. Folders are only named: another run
# beside this one may own them.
_end_throwaway_session() {
    local scratch=$1 run_id=$2 left=() pid tries
    for tries in $(seq 50); do
        mapfile -t left < <(_processes_of_run "$run_id")
        [ ${#left[@]} -eq 0 ] && break
        sleep 0.2
    done
    local leftovers=0
    if [ ${#left[@]} -gt 0 ]; then
        echo "The test run left ${#left[@]} process(es) running:" >&2
        for pid in "${left[@]}"; do
            echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
        done
        kill -KILL "${left[@]}" 2>/dev/null || true
        leftovers=1
    fi
    local folders
    mapfile -t folders < <(_veltrane_folders | grep -vxF -e "$scratch" -f "$scratch/folders-before")
    if [ ${#folders[@]} -gt 0 ]; then
        echo "The test run left these folders:" >&2
        printf '  %s\n' "${folders[@]}" >&2
        leftovers=1
    fi
    rm -rf "$scratch"
    return "$leftovers"
}

# The sanitizer and fuzzing build: clang with AddressSanitizer and UndefinedBehaviorSanitizer
# (any finding fails), libFuzzer's coverage in every library, and the fuzz targets.
VELTRANE_SANITIZE_BUILD=${VELTRANE_SANITIZE_BUILD:-$VELTRANE_ROOT/build-sanitize}
VELTRANE_SANITIZE_PACKAGES=(clang libclang-rt-14-dev llvm-14)

configure_and_build_sanitized() {
    VELTRANE_PACKAGES+=("${VELTRANE_SANITIZE_PACKAGES[@]}")
    ensure_packages
    CC=clang CXX=clang++ cmake -S "$VELTRANE_ROOT" -B "$VELTRANE_SANITIZE_BUILD" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
        -DVELTRANE_SANITIZE=address,undefined -DVELTRANE_FUZZ=ON >/dev/null
    cmake --build "$VELTRANE_SANITIZE_BUILD" --target sanitized_checks "$@"
}

# How the sanitizers report: a finding ends the program with a failure, with a readable stack.
export_sanitizer_options() {
    local suppressions=$VELTRANE_ROOT/scripts/lib/lsan.supp
    export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$suppressions:print_suppressions=0}
    export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/bin/llvm-symbolizer-14}
}
