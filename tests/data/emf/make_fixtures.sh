#!/bin/bash
# Makes the enhanced metafile fixtures with gnuplot's own EMF writer (Debian package gnuplot-nox,
# installed by hand to regenerate them: the fixtures are committed, so the build does not need it).
# shapes.emf: 200 x 100 pixels (a frame of 199.3 x 99.7 at 96 pixels per inch); the area (0, 0) to (4, 2) fills the picture, so one unit is 50
#   pixels: a red square from (0.5, 0.5) to (1.5, 1.5), a blue disc of radius 0.5 around (3, 1),
#   and the white word "Metafile" centred on (2, 1.8); nothing else is drawn.
# plot.emf: 320 x 200 pixels, a white background, black axes and texts and a green sine curve.
set -euo pipefail
cd "$(dirname "$0")"
gnuplot -e 'set terminal emf size 200,100 color; set output "shapes.emf";
  unset border; unset tics; unset key; set margins 0,0,0,0; set xrange [0:4]; set yrange [0:2];
  set object 1 rect from 0.5,0.5 to 1.5,1.5 fc rgb "#ff0000" fs solid noborder;
  set object 2 circle at 3,1 size 0.5 fc rgb "#0000ff" fs solid noborder;
  set label 1 "Metafile" at 2,1.8 center textcolor rgb "#ffffff";
  plot 1/0 notitle'
gnuplot -e 'set terminal emf size 320,200 color font "Arial,12"; set output "plot.emf";
  set object 1 rect from screen 0,0 to screen 1,1 behind fc rgb "white" fs solid noborder;
  set title "sin(x)"; set xlabel "x"; plot sin(x) lw 2 lc rgb "#008000"'
