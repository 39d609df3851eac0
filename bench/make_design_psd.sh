#!/usr/bin/env bash
# Writes the design the import is measured on: a 4000 x 3000 PSD (8 bits, RLE) with 60 layers cut from one
# plasma picture: the background over the whole canvas, 9 panels of 1600 x 1000 and 50 state pictures of
# 400 x 150 (13 buttons of five classes, four states each, the last with two). Needs ImageMagick's convert (tools/install-deps.sh).
# Usage: bench/make_design_psd.sh OUT.psd
set -euo pipefail
out=${1:?usage: make_design_psd.sh OUT.psd}
convert=$(command -v /usr/bin/convert || command -v convert)
args=(-seed 7 -size 4000x3000 plasma:fractal -depth 8 -set label 底图)
for i in $(seq 0 8); do
  x=$(( (i % 3) * 1300 + 50 )); y=$(( (i / 3) * 950 + 40 ))
  args+=( "(" -clone 0 -crop 1600x1000+$x+$y -set label "panel $i" -repage +$x+$y ")" )
done
classes=(开始游戏按钮 退出按钮 最小化按钮 超链接按钮 游戏设置按钮)
states=(normal hover down disabled)
for i in $(seq 0 49); do
  g=$(( i / 4 ))
  x=$(( (g % 4) * 900 + 60 )); y=$(( (g / 4) * 700 + 100 ))
  name="${classes[$((g % 5))]}#$g@${states[$((i % 4))]}"
  args+=( "(" -clone 0 -crop 400x150+$((x + i * 7))+$((y + i * 5)) -set label "$name" -repage +$x+$y ")" )
done
"$convert" "${args[@]}" "(" -clone 0 ")" -insert 0 -compress RLE "$out"
