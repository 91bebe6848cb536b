# Sourced by the build scripts: installs the Debian packages given as
# arguments that are not installed yet.
install_missing() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(g++ make cmake pkg-config qt6-base-dev qt6-base-dev-tools libpulse-dev libsndfile1-dev libseccomp-dev
    libgl-dev libxcb1-dev fonts-dejavu-core fp-utils librsvg2-bin)
# What the program needs at run time beyond its libraries: a sound server, a
# CHM viewer that the desktop opens help.chm with (xchm shows Debian's .htm
# pages as raw text, kchmviewer renders them), and the font with the widths
# that the windows were laid out for.
RUN_PACKAGES=(pulseaudio qt6-qpa-plugins qt6-translations-l10n xdg-utils kchmviewer fonts-liberation2)
# What the tests drive the real program with, the two sound servers of
# Linux desktops (PulseAudio, and PipeWire with its PulseAudio server and
# WirePlumber), Qt Multimedia for the sound player that other systems use,
# which the tests build too, the formatter whose version the format check
# follows, the font that the window tests
# measure the windows with, what the package test checks the package
# with (lintian, appstreamcli, man), FUSE with its Python binding for a
# file system that holds the sounds back, Xlib's Python binding for a
# stand-in tray with a visual with alpha, and two real panels whose trays
# show the icon: LXQt's (StatusNotifierItem) and Xfce's (StatusNotifierItem
# and XEmbed); GTK 3's bindings for the entries whose answers to screen
# readers the program's fields are compared with.
TEST_PACKAGES=(qt6-multimedia-dev xvfb xauth openbox xdotool wmctrl x11-utils imagemagick trayer
    pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber sox clang libclang-rt-14-dev
    desktop-file-utils qt6-translations-l10n
    xdg-utils kchmviewer weston xwayland qt6-wayland dbus at-spi2-core python3-pyatspi
    clang-format-14 fonts-liberation2 python3-gi python3-xlib lintian appstream man-db fuse3 python3-fusepy
    lxqt-panel xfce4-panel gir1.2-gtk-3.0)
# Orca, the screen reader that a test hears the program with as a blind
# user does, speaking through speech-dispatcher and espeak-ng.
TEST_PACKAGES+=(orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng)

# Configures and builds one preset of CMakePresets.json; test_preset runs its
# tests too.
build_preset() {
    (cd "$ROOT" && cmake --preset "$1" && cmake --build --preset "$1" -j"$(nproc)")
}
test_preset() {
    build_preset "$1"
    (cd "$ROOT" && ctest --preset "$1")
}
