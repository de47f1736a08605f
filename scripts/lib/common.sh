# Shared by scripts/run and scripts/test: Debian packages, configure and build.

VELTRANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
VELTRANE_BUILD=${VELTRANE_BUILD:-$VELTRANE_ROOT/build}

# Everything the build, the app and the tests need, all from Debian 12.
VELTRANE_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-httpserver-dev
    qcoro-qt6-dev nlohmann-json3-dev qtkeychain-qt6-dev
    qt6-declarative-dev qml6-module-qtquick qml6-module-qtquick-controls
    qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qtquick-window
    qml6-module-qtqml-workerscript qml6-module-qttest qml6-module-qtquick-dialogs
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qt-labs-platform libqt6svg6
    fonts-inter fonts-material-design-icons-iconfont chromium
    dbus gnome-keyring tzdata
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

# Runs a command against a throw-away home, the offscreen platform, and a private session bus
# with an unlocked Secret Service, so nothing it stores outlives it or reaches the user's own.
run_in_throwaway_session() {
    local scratch
    scratch=$(mktemp -d /tmp/veltrane-session.XXXXXX)
    mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/runtime"
    chmod 700 "$scratch/runtime"
    local status=0
    # The keyring daemon exits together with the session bus that dbus-run-session tears down.
    HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data \
        XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=offscreen \
        dbus-run-session -- bash -c '
            set -euo pipefail
            unset TESSIVO_GEMINI_BASE_URL GEMINI_API_KEY
            printf "veltrane-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
            "$@"
        ' bash "$@" || status=$?
    rm -rf "$scratch"
    return $status
}
