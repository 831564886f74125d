#!/usr/bin/env bash
# Installs the Debian 12 packages that the build and the tests need.
# Packages that are already present are left alone, so a warm machine pays nothing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ninja-build ccache
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-charts-dev qt6-webengine-dev libxkbcommon-dev
    libqt6svg6
    zlib1g-dev libminizip-dev libpugixml-dev libgmime-3.0-dev libcurl4-openssl-dev
    libgtest-dev libgmock-dev
    pst-utils python3-pypff pff-tools
    ghostscript poppler-utils fonts-wqy-zenhei dovecot-imapd openssl curl
    xvfb xauth
    clang libclang-rt-14-dev clang-format git
    python3 tzdata
    libemail-outlook-message-perl libemail-address-perl python3-olefile unrtf
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: everything is present"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
