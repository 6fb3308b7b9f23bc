# Sourced by the comparison scripts here: installs the peers that are missing (ImageMagick, libvips
# and hyperfine), builds pixmend-batch, and sets batch and magick to the programs to time.
# Expects to be run from the top of the tree.
need=()
for p in imagemagick libvips-tools hyperfine; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_=""; [ "$(id -u)" -eq 0 ] || sudo_=sudo
  $sudo_ env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo_ env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
fi
./dev build >/dev/null

batch=$PWD/build/bin/pixmend-batch
magick=convert-im6.q16
