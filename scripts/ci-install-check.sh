#!/usr/bin/env bash
# The installed programs as a user meets them. Installs a build into a
# temporary prefix, validates the desktop entry and the AppStream metainfo,
# checks the Debian package's control data and contents, then runs the
# installed programs as a normal user with a fresh home: DU21R's --version and
# its no-display message, and du21r-cli writing the example settings file to
# the installed du21r-devsim and reading it back (twice, so a save replaces a
# file), and the settings sheet as PDF. Everything the programs write must
# land in the user's XDG folders.
#
# Usage: scripts/ci-install-check.sh [BUILD_DIR]   (default: build; run as root
# it creates the user du21r-ci, or DU21R_CI_USER, when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

fail() { echo "install check: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/du21r-install.XXXXXX)
devsim_pid=
cleanup() {
  if [ -n "$devsim_pid" ]; then kill "$devsim_pid" 2>/dev/null || true; wait "$devsim_pid" 2>/dev/null || true; fi
  chmod -R u+w "$work" 2>/dev/null || true
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
prefix=$work/prefix

echo "-- install into a temporary prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log"
app_id=org.du21r.du21r
for f in bin/DU21R bin/du21r-cli bin/du21r-devsim bin/du21r-sheet \
         share/du21r/DEFAULT.CFG share/du21r/Step1.bmp share/du21r/Step2.bmp share/du21r/Step3.bmp \
         share/du21r/examples/site.ini \
         share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$app_id.svg \
         share/icons/hicolor/48x48/apps/$app_id.png share/icons/hicolor/256x256/apps/$app_id.png \
         share/man/man1/DU21R.1.gz share/man/man1/du21r-cli.1.gz share/man/man1/du21r-devsim.1.gz; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in 48 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x${h}, not ${size}x${size}"
done
for page in DU21R du21r-cli du21r-devsim; do
  gzip -dc "$prefix/share/man/man1/$page.1.gz" | grep -q '^\.TH ' || fail "man page $page is not a man page"
done

echo "-- desktop entry and metainfo"
desktop-file-validate "$prefix/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml"

echo "-- Debian package"
(cd "$build" && cpack -G DEB -B "$work/deb" > "$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/deb/du21r_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for want in libqt6widgets6 qt6-translations-l10n fonts-noto-cjk; do
  [[ "$depends" == *"$want"* ]] || fail "the package does not depend on $want: $depends"
done
[[ "$(dpkg-deb -f "$deb" Recommends)" == *qt6-wayland* ]] || fail "the package does not recommend qt6-wayland"
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/DU21R ./usr/bin/du21r-cli ./usr/bin/du21r-devsim ./usr/bin/du21r-sheet ./usr/share/du21r/DEFAULT.CFG \
         ./usr/share/applications/$app_id.desktop; do
  grep -qF " $f" <<< "$contents" || fail "the package lacks $f"
done

echo "-- the installed programs as a normal user"
if [ "$(id -u)" -eq 0 ]; then
  user=${DU21R_CI_USER:-du21r-ci}
  id "$user" > /dev/null 2>&1 || useradd --no-create-home --shell /usr/sbin/nologin "$user"
  as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups)
else
  user=$(id -un)
  as_user=()
fi
home=$work/home
mkdir -p "$home"
cp "$prefix/share/du21r/examples/site.ini" "$home/site.ini"
[ "$(id -u)" -eq 0 ] && chown -R "$user:$(id -g "$user")" "$home"
# The installed tree is read-only, as under /usr.
chmod -R a-w "$prefix"
user_env=(env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8)
run() { "${as_user[@]}" "${user_env[@]}" "$@"; }
stamp=$work/stamp
touch "$stamp"
sleep 1

project_version=$(sed -n 's/^project(DU21R VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
for program in DU21R du21r-cli du21r-devsim; do
  [[ "$(run "$prefix/bin/$program" --version)" == *"$project_version"* ]] ||
    fail "$program --version does not say $project_version"
done
set +e
run "$prefix/bin/DU21R" > "$work/nodisplay.out" 2>&1
rc=$?
set -e
[ $rc -eq 1 ] && grep -q "cannot show its windows" "$work/nodisplay.out" ||
  { cat "$work/nodisplay.out"; fail "DU21R without a display exited $rc"; }

# The simulated device keeps its memories in files, so each transfer below
# gets a simulator of its own and still finds what the one before wrote.
link=$home/sentovarin
start_devsim() {
  local log=$1
  rm -f "$link"
  # exec: the background job is the simulator itself, so its pid is the one to stop.
  (exec "${as_user[@]}" "${user_env[@]}" "$prefix/bin/du21r-devsim" --link "$link" --no-pace \
     --internal "$home/int.bin" --external "$home/ext.bin" --save < /dev/null > "$log" 2>&1) &
  devsim_pid=$!
  for _ in $(seq 100); do grep -q '^link: ' "$log" 2>/dev/null && [ -L "$link" ] && return 0; sleep 0.1; done
  cat "$log"; fail "du21r-devsim did not start"
}
stop_devsim() {
  kill "$devsim_pid"
  wait "$devsim_pid" || true
  devsim_pid=
}
transfer() {
  local name=$1; shift
  start_devsim "$work/devsim-$name.out"
  run "$prefix/bin/du21r-cli" "$@" > "$work/$name.out" 2>&1 || { cat "$work/$name.out"; fail "$name failed"; }
  stop_devsim
}

run "$prefix/bin/du21r-cli" check "$home/site.ini"
transfer write write --port "$link" "$home/site.ini"
transfer read read --port "$link" --type A "$home/back.ini"
run "$prefix/bin/du21r-cli" diff "$home/site.ini" "$home/back.ini" ||
  fail "the settings read back differ from those written"
transfer read-again read --port "$link" --force "$home/back.ini"
# The settings sheet, which du21r-cli has the installed du21r-sheet draw.
run "$prefix/bin/du21r-cli" sheet "$home/site.ini" "$home/site.pdf" || fail "sheet failed"
[ -s "$home/site.pdf" ] || fail "no settings sheet written"

state=$home/.local/state/du21r
[ -f "$state/転送LOG.TXT" ] || fail "no transfer log in $state"
cmp -s "$state/backup.ini" "$home/back.ini" || fail "no backup of the replaced file in $state"
# Everything written since the start: the user's own files and the XDG folders only.
unexpected=$(cd "$home" && find . -newer "$stamp" -type f |
  grep -v -E '^\./(site\.ini|site\.pdf|back\.ini|int\.bin|ext\.bin|\.config/du21r/.*|\.local/state/du21r/.*)$' || true)
[ -z "$unexpected" ] || fail "written outside the XDG folders: $unexpected"
[ -z "$(find "$prefix" -newer "$stamp")" ] || fail "something was written into the installed tree"
echo "install check passed (as $user)"
