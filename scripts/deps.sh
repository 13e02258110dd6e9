# Installs the Debian packages the build needs when they are missing.
# Sourced by run.sh and test.sh.

need_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# qt6-translations-l10n: Qt's own texts in Russian (also at run time);
# help2man and librsvg2-bin: the manual pages and the icon's bitmap.
BUILD_PACKAGES=(cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
                qt6-base-dev libgl-dev fonts-dejavu-core perl clang-format qt6-translations-l10n
                help2man librsvg2-bin)
# Building the Debian package (dpkg-shlibdeps; file finds the programs) and
# checking the installed files.
PACKAGE_PACKAGES=(dpkg-dev file desktop-file-utils)
# The browser test of the sample site (tests/browser/).
BROWSER_PACKAGES=(chromium chromium-driver python3-selenium)
