#!/usr/bin/env bash
# Writes docs/screens.png: a 1920 x 1080 contact sheet of the demo's screens,
# six by six thumbnails of the golden pictures named below (regenerate them
# first with OSTREVAN_UPDATE_GOLDEN=1 where the art changed): the title and
# the home base with its pages, the briefing, the battle map with its
# forecast and unit detail, the results, and a 3D fight of every kind. Needs
# rsvg-convert (librsvg2-bin, installed by scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

screens=(
  # The title, the home base's two tabs and its pages.
  kit_title_menu home_menu_facility home_menu_hangar home_requests home_training home_organise_crew
  home_research_list home_catalogue_page0 home_hangar_brokers home_hangar_sell home_barracks_list home_medical_list
  # The adjutants and the renovation, the briefing, the first battle, a forecast, the results.
  home_adjutant_list home_renovation_building walk_briefing desktop/new_player/18_battle tacwin_forecast_over_map end_result_evaluation
  # The 3D fights: ground and sea against their own kind, then each pair of kinds.
  battle_land_rain_b3d battle_sea_missile battle_air_air_b3d battle_air_ground_a_b3d battle_air_sea_a_b3d battle_ground_air_a_b3d
  battle_ground_sea_a_b3d battle_sea_ground_a_b3d battle_sea_under_b3d battle_under_sea_a_b3d battle_air_under_a_b3d
  unit_detail lists_terrain
)

columns=6 w=320 h=180
rows=$(( (${#screens[@]} + columns - 1) / columns ))
out=docs/screens.png
# The sheet refers to copies of the pictures beside it (rsvg reads files next
# to the drawing; inlining thirty of them is too long a document for it).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  echo "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"$((columns * w))\" height=\"$((rows * h))\">"
  echo "<rect width=\"$((columns * w))\" height=\"$((rows * h))\" fill=\"#000000\"/>"
  i=0
  for name in "${screens[@]}"; do
    x=$(( (i % columns) * w )) y=$(( (i / columns) * h ))
    cp "tests/golden/${name}.png" "$work/$i.png"
    printf '<image x="%d" y="%d" width="%d" height="%d" preserveAspectRatio="none" xlink:href="%s.png"/>\n' \
      "$((x + 1))" "$((y + 1))" "$((w - 2))" "$((h - 2))" "$i"
    i=$((i + 1))
  done
  echo '</svg>'
} > "$work/sheet.svg"
rsvg-convert "$work/sheet.svg" -o "$out"
echo "screens: wrote $out"
