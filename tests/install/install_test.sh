#!/usr/bin/env bash
# The installed program as a user meets it: installs a release build into a
# staging root and checks the layout, runs the installed lingsite-batch as an
# unprivileged user on the installed sample site, and builds and inspects the
# Debian package.
#   tests/install/install_test.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/deps.sh
need_packages "${PACKAGE_PACKAGES[@]}"

build=$(realpath "${1:-build}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
work=$(mktemp -d /tmp/lingsite-install-XXXXXX)
chmod 755 "$work"
user=
made_user=
cleanup() {
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
  if [ -n "$made_user" ]; then userdel "$user" 2>/dev/null || true; fi
}
trap cleanup EXIT
fail() {
  echo "install test: FAILED: $*" >&2
  [ -s "$work/err" ] && sed 's/^/  | /' "$work/err" >&2
  exit 1
}
step() { echo "install test: $*"; }
# A Windows-1251 text file as UTF-8, for grep. (No grep -q after a pipe:
# it stops reading early, and pipefail counts the writer's failure.)
text() { iconv -f CP1251 -t UTF-8 "$1" | tr -d '\r'; }

# --- A staging root, as a package build installs. ---------------------------
step "cmake --install into a staging root (DESTDIR, prefix /usr)"
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
for f in bin/lingsite bin/lingsite-batch lib/lingsite/lingsite-demo-translator \
         share/lingsite/lingsite.txt share/lingsite/lingsite.ini share/lingsite/demo.seq \
         share/lingsite/lingsite-demo-translator.dic share/lingsite/site/start.htm \
         share/applications/lingsite.desktop share/icons/hicolor/scalable/apps/lingsite.svg \
         share/icons/hicolor/48x48/apps/lingsite.png share/man/man1/lingsite.1.gz \
         share/man/man1/lingsite-batch.1.gz share/doc/lingsite/README.md \
         share/doc/lingsite/docs/platform.md; do
  [ -f "$stage/usr/$f" ] || fail "missing /usr/$f"
done
desktop-file-validate "$stage/usr/share/applications/lingsite.desktop" || fail "desktop entry"
file "$stage/usr/share/icons/hicolor/48x48/apps/lingsite.png" | grep "48 x 48" >/dev/null || fail "icon size"
text "$stage/usr/share/lingsite/lingsite.ini" | grep "^Source=/usr/share/lingsite/site" >/dev/null ||
  fail "the sample settings do not name the installed site"
text "$stage/usr/share/lingsite/demo.seq" |
  grep '^"/usr/lib/lingsite/lingsite-demo-translator" "%t" "/usr/share/lingsite/' >/dev/null ||
  fail "the demo sequence does not name the installed translator"
for p in lingsite lingsite-batch; do
  zcat "$stage/usr/share/man/man1/$p.1.gz" | grep "^\.TH ${p^^} \"1\"" >/dev/null || fail "manual page of $p"
  zcat "$stage/usr/share/man/man1/$p.1.gz" | grep "XDG_CONFIG_HOME" >/dev/null || fail "$p.1 lacks FILES"
  # No display: --version must not need one.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$stage/usr/bin/$p" --version)
  [ "$out" = "$p $version" ] || fail "$p --version printed '$out'"
done

# --- The installed program as an unprivileged user. -------------------------
prefix=$work/prefix
step "cmake --install --prefix $prefix (the sample settings name this prefix)"
cmake --install "$build" --prefix "$prefix" >/dev/null
chmod -R a-w,a+rX "$prefix"
# Root runs it as a user of its own; anybody else is unprivileged already.
user_run=1
if [ "$(id -u)" -eq 0 ]; then
  user=lingsite-test
  if ! id "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$user" 2>/dev/null && made_user=1
  fi
  if ! id "$user" >/dev/null 2>&1; then
    echo "install test: SKIPPED the user run: cannot create the user $user" >&2
    user_run=
  fi
fi
home=$work/home
install -d ${user:+-o "$user"} "$home"
# Runs the installed lingsite-batch as the user, in a clean environment
# (arguments: extra variables); its messages go to $work/err.
batch() {
  local as=()
  [ -n "$user" ] && as=(runuser -u "$user" --)
  "${as[@]}" env -i -C "$home" HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@" \
    "$program" --quiet "${batch_args[@]}" 2>"$work/err"
}
program=$prefix/bin/lingsite-batch
if [ -n "$user_run" ]; then
  step "lingsite-batch as ${user:-$(id -un)} on the installed sample site, twice with --clean"
  find "$prefix" | sort >"$work/prefix-before"
  batch_args=(--ini "$prefix/share/lingsite/lingsite.ini" --clean)
  batch || fail "first run: exit status $?"
  out=$home/site-variants
  [ -f "$out/start_t.htm" ] || fail "no variants in ~/site-variants/ (the first-start destination)"
  grep -q "<title>Our city</title>" "$out/start_t.htm" || fail "the demo translator did not run"
  batch || fail "second run: exit status $?"
  text "$out/LogFile.txt" | grep "^Каталог .*DOCS успешно удален$" >/dev/null || fail "no clean-up in the second run"
  [ -d "$home/.local/state/lingsite" ] || fail "the state folder ~/.local/state/lingsite/ was not made"
  [ ! -e "$home/.local/state/lingsite/del_dir.txt" ] || fail "the clean-up's list was left behind"
  [ ! -e "$home/.config" ] || fail "lingsite-batch wrote settings"
  find "$prefix" | sort | diff "$work/prefix-before" - || fail "something was written beside the program"

  # The failure names the list's place: the state folder, for the installed
  # program and for a copy in a folder the user cannot write alike.
  step "an unwritable state folder stops the clean-up before anything is deleted"
  install -d "$work/copy"
  cp "$prefix/bin/lingsite-batch" "$work/copy/"
  chmod a-w "$work/copy"
  files_before=$(find "$out" -type f | wc -l)
  chmod a-w "$home/.local/state/lingsite"
  for program in "$prefix/bin/lingsite-batch" "$work/copy/lingsite-batch"; do
    status=0
    batch || status=$?
    [ "$status" -eq 3 ] || fail "$program: exit status $status with an unwritable state folder"
    grep -qE "^Error: Cannot create file $home/\.local/state/lingsite/del_dir\.txt(: .*)?$" \
      "$work/err" ||
      fail "$program: unexpected error"
    [ "$(find "$out" -type f | wc -l)" -eq "$files_before" ] || fail "$program: files were deleted"
  done
  program=$prefix/bin/lingsite-batch
  chmod u+w "$home/.local/state/lingsite"

  step "the default --ini is \$XDG_CONFIG_HOME/lingsite/lingsite.ini"
  install -d ${user:+-o "$user"} "$home/cfg" "$home/cfg/lingsite"
  sed "s|^\[Regims\]\r\$|[Regims]\r\nDest=$home/from-config\r|" \
    "$prefix/share/lingsite/lingsite.ini" >"$home/cfg/lingsite/lingsite.ini"
  batch_args=()
  batch XDG_CONFIG_HOME="$home/cfg" || fail "run with the user's settings: exit status $?"
  [ -f "$home/from-config/start_k.htm" ] || fail "the settings in \$XDG_CONFIG_HOME were not used"
fi

# --- The Debian package. ----------------------------------------------------
step "cpack: the Debian package"
cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/err" 2>&1 || fail "cpack"
deb=$(echo "$work"/deb/lingsite_"$version"_*.deb)
[ -f "$deb" ] || fail "no package lingsite_${version}_*.deb"
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for f in ./usr/bin/lingsite ./usr/bin/lingsite-batch ./usr/lib/lingsite/lingsite-demo-translator \
         ./usr/share/lingsite/lingsite.ini ./usr/share/lingsite/demo.seq \
         ./usr/share/lingsite/site/start.htm ./usr/share/applications/lingsite.desktop \
         ./usr/share/icons/hicolor/48x48/apps/lingsite.png \
         ./usr/share/man/man1/lingsite-batch.1.gz ./usr/share/doc/lingsite/README.md; do
  grep -qx -- "$f" "$work/contents" || fail "the package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in qt6-translations-l10n libqt6widgets6 libc6; do
  [[ ", $depends," == *", $d"[\ ,]* ]] || fail "Depends lacks $d: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = lingsite ] || fail "package name"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/lingsite/lingsite.ini | tr -d '\r' |
  grep -x "Source=/usr/share/lingsite/site" >/dev/null || fail "the packaged settings do not name /usr"
step "passed ($(basename "$deb"): Depends: $depends)"
