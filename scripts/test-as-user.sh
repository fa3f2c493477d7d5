#!/usr/bin/env bash
# Runs the already-built test suite once more as an ordinary user: root passes
# checks that users fail (a serial port left exclusive, files without write
# permission), so a suite that only ever ran as root can hide such faults.
# Usage: scripts/test-as-user.sh [BUILD-FOLDER]   (default: build)
# Run as root it uses the user $DU21R_TEST_USER (default du21r-test), creating
# it when missing; run by an ordinary user it simply runs the suite.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
jobs=$(nproc)

if [ "$(id -u)" -ne 0 ]; then
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$jobs"
  exit
fi

user=${DU21R_TEST_USER:-du21r-test}
if ! id -u "$user" >/dev/null 2>&1; then
  echo "test-as-user: creating the user $user"
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
fi

scratch=$(mktemp -d /tmp/du21r-usertests-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
# CTest keeps its records beside the test lists, which the user may not write
# in root's build: the user gets copies of the lists, which still name the
# built test programs; those only read the build and write to temporary folders.
(cd "$build" && find . -name CTestTestfile.cmake) | while read -r list; do
  mkdir -p "$scratch/tests-run/$(dirname "$list")"
  cp "$build/$list" "$scratch/tests-run/$list"
done
mkdir -p "$scratch/home" "$scratch/tmp"
chown -R "$user" "$scratch"
chmod 700 "$scratch"

as_user() {
  runuser -u "$user" -- env -i PATH="$PATH" HOME="$scratch/home" TMPDIR="$scratch/tmp" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen "$@"
}
if ! as_user test -r "$build/bin/DEFAULT.CFG" -a -x "$build/tests/cp932_test"; then
  echo "test-as-user: $user cannot read $build; the checkout must be readable by other users" >&2
  exit 1
fi
echo "test-as-user: running the suite as $user"
as_user ctest --test-dir "$scratch/tests-run" --output-on-failure -j "$jobs"
