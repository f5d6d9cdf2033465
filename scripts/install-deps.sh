#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that
# are missing, without asking. Safe to run on every build.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    lld # links the test programs much faster than GNU ld
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev libicu-dev zlib1g-dev libjpeg-dev libcurl4-openssl-dev
    libxml2-dev libxml2-utils libpugixml-dev libssl-dev openssl libsqlite3-dev sqlite3
    fonts-liberation2 fonts-dejavu-core
    fonts-urw-base35 # font families whose names sort first (C059): the font box's first pick
    unrtf # a benchmark peer: the RTF reader's speed is measured beside it
    xvfb xclip # the clipboard tests run on their own X server and read it back
    xdotool x11-xserver-utils # the editor tests type into a real window there (xmodmap)
    libreoffice-writer-nogui # the office converters; the writer tests read RTF back with it
    poppler-utils # the printing tests read the pages of the PDFs they print (pdfinfo, pdftotext)
    libhunspell-dev hunspell-cs # the spell checker behind live spelling and its Czech dictionary
    qt6-translations-l10n # Qt's own dialogs (files, fonts, printing, message boxes) in Czech
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
