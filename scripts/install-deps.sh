#!/usr/bin/env bash
# Installs the Debian packages Vexlora builds, tests and runs with. Safe to run again:
# it asks apt only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format locales
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev qt6-svg-dev qt6-qpa-plugins
  libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libglx-mesa0 libegl-mesa0
  xvfb xauth openssl
  zlib1g-dev libdeflate-dev libexpat1-dev libhpdf-dev libzip-dev libpugixml-dev
  libjpeg62-turbo-dev
  libocct-data-exchange-dev libocct-modeling-algorithms-dev libocct-modeling-data-dev
  libocct-foundation-dev libocct-visualization-dev libocct-ocaf-dev libtbb-dev
  libspnav-dev
  fonts-liberation
  assimp-testmodels admesh python3-ezdxf
  # The HPGL plotter converter whose DXF the 2D import is compared with.
  hp2xx
  # Readers of the exported files that the tests compare with: assimp (3DS), Coin (VRML 2.0) and
  # POV-Ray (the include file).
  assimp-utils libcoin-dev povray
  # The films' tests read them back with ffprobe and ffmpeg.
  ffmpeg
  # Readers of the pictures and prints that the tests compare with: ImageMagick (JPEG quality,
  # bitmaps, icons) and poppler (the printed PDF's paper, and its page as pixels).
  imagemagick poppler-utils
  # The association tool's database tools, and the desktop's tools its tests compare with.
  shared-mime-info desktop-file-utils xdg-utils libglib2.0-bin hicolor-icon-theme
  libgdk-pixbuf2.0-bin librsvg2-common
  # The 3D-PDF: encryption of a protected document, and the tools its tests read the
  # documents and the toolbar script with.
  libqpdf-dev qpdf poppler-utils nodejs
  # The full-screen view holds the desktop's screen saver off over the session bus (Qt DBus); its
  # tests start a private bus of their own.
  libqt6dbus6 dbus-daemon
  # Published viewers: the archive tool their zipped form is checked with.
  p7zip-full
)

# A German number locale, so the tests can show that typed and read numbers ignore it.
locale_name=de_DE.UTF-8

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
has_locale() { locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; }
[ ${#missing[@]} -eq 0 ] && has_locale && exit 0

if [ "$(id -u)" -ne 0 ]; then
  [ ${#missing[@]} -gt 0 ] && echo "Missing packages: ${missing[*]}" >&2
  has_locale || echo "Missing locale: $locale_name" >&2
  echo "Run 'make deps' as root (or install them with apt-get) first." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if ! has_locale; then
  sed -i "s/^# *\($locale_name UTF-8\)/\1/" /etc/locale.gen
  grep -q "^$locale_name UTF-8" /etc/locale.gen || echo "$locale_name UTF-8" >> /etc/locale.gen
  locale-gen >/dev/null
fi
