# Paints a map's painted-map tiles from its own hex grid (cmake -P):
#   cmake -DMAP=<source .map> -DOUT=<folder> -DNAME=<stem> -P vmap_paint.cmake
# writes <folder>/<stem>_LT.svg ... _RB.svg, the six tiles (three across, two
# down) of one painting that covers the whole map. The map window lays the
# painting from the first hex's top left, one painting pixel over 2 x 1.92
# map pixels; a hex is 32 x 24 map pixels, rows 18 apart, odd rows 16 to
# the right. Each hex is filled by its land's kind (the legend's land
# numbers) in the colours of the other painted maps, softened at the edges,
# then forests get their trees, hills their slopes, towns their roofs and
# the sea its waves, so the painting shows what the hexes are.
cmake_minimum_required(VERSION 3.20)
foreach(v MAP OUT NAME)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "vmap_paint: ${v} is not set")
  endif()
endforeach()

file(STRINGS ${MAP} lines ENCODING UTF-8)
set(width 0)
set(height 0)
set(rows "")
set(in_grid 0)
foreach(line IN LISTS lines)
  if(in_grid GREATER 0)
    list(APPEND rows "${line}")
    math(EXPR in_grid "${in_grid} - 1")
  elseif(line MATCHES "^size ([0-9]+) ([0-9]+)")
    set(width ${CMAKE_MATCH_1})
    set(height ${CMAKE_MATCH_2})
  elseif(line MATCHES "^legend (.) ([0-9]+)")
    set("land_${CMAKE_MATCH_1}" ${CMAKE_MATCH_2})
  elseif(line STREQUAL "grid")
    if(height EQUAL 0)
      message(FATAL_ERROR "vmap_paint: ${MAP} has its grid before its size")
    endif()
    set(in_grid ${height})
  endif()
endforeach()
list(LENGTH rows got)
if(width EQUAL 0 OR NOT got EQUAL height)
  message(FATAL_ERROR "vmap_paint: ${MAP} has no full grid (${got} of ${height} rows)")
endif()

# The kind of a land number: plain, grass, forest, hill, mountain, town,
# port, sea.
function(kind_of out land)
  if(land EQUAL 2)
    set(k forest)
  elseif(land EQUAL 1)
    set(k grass)
  elseif(land EQUAL 3)
    set(k hill)
  elseif(land EQUAL 4)
    set(k mountain)
  elseif(land GREATER_EQUAL 31 AND land LESS_EQUAL 35)
    set(k town)
  elseif(land EQUAL 41)
    set(k port)
  elseif(land EQUAL 6 OR (land GREATER_EQUAL 98 AND land LESS_EQUAL 99))
    set(k sea)
  else()
    set(k plain)
  endif()
  set(${out} ${k} PARENT_SCOPE)
endfunction()

set(colour_plain "#7a9a54")
set(colour_grass "#9aa466")
set(colour_forest "#3e6a34")
set(colour_hill "#8a8a5a")
set(colour_mountain "#7a7060")
set(colour_town "#a89c7c")
set(colour_port "#8a94a0")
set(colour_sea "#35608a")

# Map pixels of the whole map, and the painting's tiles that cover it.
math(EXPR map_w "${width} * 32 + 16")
math(EXPR map_h "(${height} - 1) * 18 + 24")
math(EXPR need_w "(${map_w} + 5) / 6")
# 1.92 map pixels a painting pixel: tile height = map height / 3.84, up.
math(EXPR need_h "(${map_h} * 100 + 383) / 384")
# The tiles are loaded as textures: a power of two on each side, at least
# 64; the painting is clear beyond the map's hexes.
set(tile_w 64)
while(tile_w LESS need_w)
  math(EXPR tile_w "${tile_w} * 2")
endwhile()
set(tile_h 64)
while(tile_h LESS need_h)
  math(EXPR tile_h "${tile_h} * 2")
endwhile()

set(fills "")
set(outline "")
set(marks "")
math(EXPR last_row "${height} - 1")
math(EXPR last_col "${width} - 1")
foreach(r RANGE ${last_row})
  list(GET rows ${r} row)
  string(LENGTH "${row}" row_len)
  if(row_len LESS width)
    message(FATAL_ERROR "vmap_paint: ${MAP} grid row ${r} is shorter than ${width}")
  endif()
  math(EXPR shift "(${r} % 2) * 16")
  foreach(c RANGE ${last_col})
    string(SUBSTRING "${row}" ${c} 1 ch)
    set(land 60)
    if(DEFINED "land_${ch}")
      set(land ${land_${ch}})
    endif()
    kind_of(k ${land})
    math(EXPR x "${c} * 32 + ${shift}")
    math(EXPR y "${r} * 18")
    math(EXPR x16 "${x} + 16")
    math(EXPR x32 "${x} + 32")
    math(EXPR y6 "${y} + 6")
    math(EXPR y12 "${y} + 12")
    math(EXPR y18 "${y} + 18")
    math(EXPR y24 "${y} + 24")
    string(APPEND outline "<path d=\"M${x16} ${y}L${x32} ${y6}V${y18}L${x16} ${y24}L${x} ${y18}V${y6}z\"/>\n")
    if(NOT k STREQUAL "plain")
      string(APPEND fills "<path d=\"M${x16} ${y}L${x32} ${y6}V${y18}L${x16} ${y24}L${x} ${y18}V${y6}z\" fill=\"${colour_${k}}\" stroke=\"${colour_${k}}\" stroke-width=\"3\"/>\n")
    endif()
    if(k STREQUAL "forest")
      math(EXPR a "${x} + 9")
      math(EXPR b "${x} + 22")
      math(EXPR d "${y} + 9")
      math(EXPR e "${y} + 15")
      string(APPEND marks "<circle cx=\"${a}\" cy=\"${d}\" r=\"5\" fill=\"#2e5a28\"/><circle cx=\"${b}\" cy=\"${d}\" r=\"4\" fill=\"#35622c\"/><circle cx=\"${x16}\" cy=\"${e}\" r=\"5\" fill=\"#2a5226\"/>\n")
    elseif(k STREQUAL "hill" OR k STREQUAL "mountain")
      math(EXPR a "${x} + 5")
      math(EXPR b "${x} + 27")
      math(EXPR e "${y} + 17")
      string(APPEND marks "<path d=\"M${a} ${e}Q${x16} ${y6} ${b} ${e}\" fill=\"none\" stroke=\"#6a6a44\" stroke-width=\"2.5\"/>\n")
    elseif(k STREQUAL "town" OR k STREQUAL "port")
      math(EXPR a "${x} + 8")
      math(EXPR b "${x} + 17")
      math(EXPR d "${y} + 7")
      math(EXPR e "${y} + 13")
      string(APPEND marks "<rect x=\"${a}\" y=\"${d}\" width=\"7\" height=\"5\" fill=\"#8a5a44\"/><rect x=\"${b}\" y=\"${e}\" width=\"7\" height=\"5\" fill=\"#7a6a5a\"/>\n")
    elseif(k STREQUAL "sea")
      math(EXPR a "${x} + 8")
      math(EXPR b "${x} + 24")
      string(APPEND marks "<path d=\"M${a} ${y12}q4 -3 8 0t8 0\" fill=\"none\" stroke=\"#4a78a2\" stroke-width=\"1.5\"/>\n")
    endif()
  endforeach()
endforeach()

# The map window draws a tile from its first texel's centre to its last's
# (one texel in from each edge) stretched over the tile's whole place, so
# each tile's part of the painting is drawn one texel in and squeezed by
# two texels: map point (0, 0) then lies on the first hex's corner exactly
# and the tiles meet without a step.
math(EXPR squeeze_x "(${tile_w} - 2) * 1000000 / ${tile_w}")
math(EXPR squeeze_y "(${tile_h} - 2) * 1000000 / ${tile_h}")
set(squeeze_x "0.${squeeze_x}")
set(squeeze_y "0.${squeeze_y}")
set(t 0)
foreach(tile LT CT RT LB CB RB)
  math(EXPR vx "(${t} % 3) * ${tile_w}")
  math(EXPR vy "(${t} / 3) * ${tile_h}")
  file(WRITE ${OUT}/${NAME}_${tile}.svg
"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${tile_w}\" height=\"${tile_h}\" viewBox=\"0 0 ${tile_w} ${tile_h}\">
<!-- Tile ${tile} of the painted map of ${NAME}, drawn from its hex grid. -->
<defs><filter id=\"soft\" x=\"-5%\" y=\"-5%\" width=\"110%\" height=\"110%\"><feGaussianBlur stdDeviation=\"2.5\"/></filter>
<clipPath id=\"hexes\">
${outline}</clipPath></defs>
<g transform=\"translate(1 1) scale(${squeeze_x} ${squeeze_y}) translate(-${vx} -${vy})\">
<g transform=\"scale(0.5 0.520833)\" clip-path=\"url(#hexes)\">
<rect width=\"${map_w}\" height=\"${map_h}\" fill=\"${colour_plain}\"/>
<g filter=\"url(#soft)\">
${fills}</g>
<g opacity=\"0.85\">
${marks}</g>
</g>
</g>
</svg>
")
  math(EXPR t "${t} + 1")
endforeach()
