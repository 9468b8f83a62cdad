#!/usr/bin/env bash
# Writes docs/screens.png: a 1280 x 720 contact sheet of the demo's screens,
# four by four thumbnails of the golden pictures named below (regenerate
# them first with OSTREVAN_UPDATE_GOLDEN=1 where the art changed). Needs
# rsvg-convert (librsvg2-bin, installed by scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

screens=(
  kit_title_menu story_message story_choice kit_save_slots
  tactics_entry tactics_map2 tactics_map2_night tactics_map3_topleft
  tactics_parade tactics_parade_night tacwin_map6 tacwin_map6_zoom45
  kit_options_system end_system_menu dialog_supply story_page2
)

out=docs/screens.png
svg=$(mktemp --suffix=.svg)
trap 'rm -f "$svg"' EXIT
{
  echo '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="1280" height="720">'
  echo '<rect width="1280" height="720" fill="#000000"/>'
  i=0
  for name in "${screens[@]}"; do
    x=$(( (i % 4) * 320 )) y=$(( (i / 4) * 180 ))
    printf '<image x="%d" y="%d" width="318" height="178" preserveAspectRatio="none" xlink:href="data:image/png;base64,' "$((x + 1))" "$((y + 1))"
    base64 -w0 "tests/golden/${name}.png"
    echo '"/>'
    i=$((i + 1))
  done
  echo '</svg>'
} > "$svg"
rsvg-convert "$svg" -o "$out"
echo "screens: wrote $out"
