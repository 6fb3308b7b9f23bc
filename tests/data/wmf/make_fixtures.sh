#!/bin/bash
# Makes the Windows metafile fixture with LibreOffice's converter (Debian package
# libreoffice-draw-nogui, installed by hand to regenerate it: the fixture is committed, so the
# build does not need it). The same drawing becomes ../emf/libreoffice.emf.
# The drawing, 200 x 100 pixels: a red square from (25, 25) to (75, 75), a blue disc of radius 25
# around (150, 50) and the white word "Metafile" centred above them. LibreOffice crops the page
# to what is drawn, so the metafiles show it from about (6, 6).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/shapes.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">
  <rect x="25" y="25" width="50" height="50" fill="#ff0000"/>
  <circle cx="150" cy="50" r="25" fill="#0000ff"/>
  <text x="100" y="16" font-family="DejaVu Sans" font-size="14" text-anchor="middle" fill="#ffffff">Metafile</text>
</svg>
SVG
# LibreOffice keeps its profile in $HOME; a temporary one leaves the caller's alone.
HOME="$work" soffice --headless --convert-to wmf --outdir "$work" "$work/shapes.svg" >/dev/null
HOME="$work" soffice --headless --convert-to emf --outdir "$work" "$work/shapes.svg" >/dev/null
cp "$work/shapes.wmf" shapes.wmf
cp "$work/shapes.emf" ../emf/libreoffice.emf
