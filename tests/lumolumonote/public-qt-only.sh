#!/bin/sh
# Fails when any source, test, benchmark or build file of the suite uses Qt's
# private interface: a private header (they change with any patch release of
# Qt, while the version number may stay), the include folders that hold
# them, or the document's private handle.
# Usage: public-qt-only.sh <source folder>
set -u
root=${1:?source folder}
found=$(grep -rnE \
    -e '#[[:space:]]*include[[:space:]]*[<"]([A-Za-z0-9]+/)?private/' \
    -e '#[[:space:]]*include[[:space:]]*[<"][^>"]*_p\.h[>"]' \
    -e 'PRIVATE_INCLUDE_DIRS|Qt5::[A-Za-z]+Private' \
    -e 'docHandle[[:space:]]*\(' \
    --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.cc' \
    --include='CMakeLists.txt' --include='*.cmake' --include='*.pro' --include='*.pri' \
    --exclude-dir='build*' --exclude-dir='.git' \
    "$root")
found_pkg=$(grep -nE '^[[:space:]]*[a-z0-9.+-]*-private-dev' "$root/scripts/packages.txt" 2>/dev/null)
if [ -n "$found$found_pkg" ]; then
    echo "Qt's private interface is used:" >&2
    [ -n "$found" ] && echo "$found" >&2
    [ -n "$found_pkg" ] && echo "scripts/packages.txt: $found_pkg" >&2
    exit 1
fi
echo "only Qt's public interface is used"
