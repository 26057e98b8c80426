#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Tessaro need.
# Only what is missing is installed; safe to run again.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  libx11-dev
  libssl-dev
  7zip
  libreoffice-writer
  libgtest-dev libgmock-dev
  libreoffice-calc libreoffice-dev
  # The office hyphenates the reports' Russian cell texts by these patterns.
  hyphen-ru
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(firebird3.0-server libfreexl-dev openssl)
fi
# Opening documents on the desktop ("Справка" -> "Содержание", finished reports):
# xdg-open hands a file to the program that the desktop keeps for its type (file
# tells the type); LibreOffice opens .doc and .xls, xpdf opens .pdf.
packages+=(xdg-utils file xpdf)
# Reports: the tests read a PDF's text page by page (pdftotext).
if [ "${1:-}" = "--tests" ]; then
  packages+=(poppler-utils)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}; run this as root." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # The server package must not start its own service: the tests run private instances.
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d && chmod +x /usr/sbin/policy-rc.d
    trap 'rm -f /usr/sbin/policy-rc.d' EXIT
  fi
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A type that no program claims yet gets one for every user of the machine.
for pair in application/msword:libreoffice-writer.desktop application/vnd.ms-excel:libreoffice-calc.desktop \
            application/pdf:xpdf.desktop; do
  type=${pair%%:*} program=${pair#*:}
  if [ -z "$(xdg-mime query default "$type" 2>/dev/null)" ] && [ -e "/usr/share/applications/$program" ] \
     && [ "$(id -u)" -eq 0 ]; then
    mkdir -p /etc/xdg
    grep -qs '^\[Default Applications\]' /etc/xdg/mimeapps.list || printf '[Default Applications]\n' >> /etc/xdg/mimeapps.list
    sed -i "/^\[Default Applications\]/a $type=$program" /etc/xdg/mimeapps.list
  fi
done
