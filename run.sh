#!/usr/bin/env bash
# Builds the three programs and shows them working on the bundled examples:
# the configurator on a scratch copy of the example game data (under Xvfb with
# a screenshot when there is no display), and both image tools on the example
# normal maps.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD

. scripts/deps.sh
lc_install_deps

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the programs shown here; ./test.sh builds the tests.
cmake --build build -j"$(nproc)" --target configurator heightmap swizzle >/dev/null
bin=$top/build/bin

# A scratch copy of the game data, and a per-user directory beside it, so
# neither the repository nor the real home directory is touched.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumencrest-run.XXXXXX")
cp -r examples/data "$scratch/data"
mkdir -p "$scratch/home/.lumencrest"
cp examples/data/readme.txt "$scratch/home/.lumencrest/"
sed -i "1s|^[^[:space:]]*|$scratch/home/.lumencrest|" "$scratch/data/Version.txt"

"$bin/heightmap" --normals=auto --method=poisson --format=grey examples/normalmap_unit.png "$scratch/heightmap-unit.png"
"$bin/heightmap" examples/normalmap.png "$scratch/heightmap.png"
"$bin/swizzle" examples/normalmap.png "$scratch/swizzled-bgrA.png" bgrA
echo "heightmap --normals=auto --method=poisson --format=grey wrote $scratch/heightmap-unit.png (unit normal map, grey height map)"
echo "heightmap wrote $scratch/heightmap.png (slope bytes, row scan)"
echo "swizzle (pattern bgrA) wrote $scratch/swizzled-bgrA.png"

cd "$scratch/data"
if [ -n "${DISPLAY:-}" ] && xdotool getmouselocation >/dev/null 2>&1; then
  echo "Starting the configurator; it edits $scratch/data/settings.xml"
  exec "$bin/configurator"
fi

# No display: run the window under Xvfb long enough to take its picture.
exec 3< <(Xvfb -displayfd 1 -screen 0 800x600x24 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
read -r -t 10 display_number <&3
export DISPLAY=":$display_number"
"$bin/configurator" &
app_pid=$!
trap 'kill "$app_pid" "$xvfb_pid" 2>/dev/null || true' EXIT
# Found by its process, as its title is in the user's language.
window_id=$(timeout 15 xdotool search --sync --onlyvisible --pid "$app_pid" | head -n 1)
sleep 1
import -window "$window_id" "$scratch/configurator.png"
echo "No display: the configurator ran under Xvfb; screenshot saved to $scratch/configurator.png"
echo "The scratch copy of the example data is in $scratch/data"
