#!/usr/bin/env bash
# Installs every Debian package the build and the tests need; "setup.sh fuzz" adds what the
# fuzz build needs (clang, its libFuzzer and sanitizer runtimes, the symboliser), "setup.sh bench"
# the large General MIDI bank one import benchmark reads (fluid-soundfont-gm, some 140 MB; the
# plain set-up and CI leave it out). Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config python3 git
    juce-modules-source
    libasound2-dev libfreetype-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev
    libxcursor-dev libxcomposite-dev libgl-dev libgtk-3-dev
    libflac-dev libmpg123-dev libvorbis-dev libogg-dev libpng-dev libgif-dev libjpeg-dev zlib1g-dev
    libcurl4-gnutls-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libgl1-mesa-dri libglx-mesa0
    xvfb xauth fonts-dejavu-core fonts-roboto-unhinted unzip
    ccache mold clang-format
    lame timgm6mb-soundfont libfluidsynth-dev
)
case "${1:-}" in
    fuzz) packages+=(clang libclang-rt-14-dev llvm-14) ;;
    bench) packages+=(fluid-soundfont-gm) ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
