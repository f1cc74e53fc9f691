#!/usr/bin/env bash
# Renders app/icon/urllist.svg into app/urllist.ico: five 32-bit images,
# 256 x 256 stored as PNG and 48, 32, 24 and 16 as bitmaps with alpha.
# The .ico is committed, so the build itself needs none of these tools.
#
#   scripts/make-icon.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" icon
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 256 48 32 24 16; do
  rsvg-convert -w "$size" -h "$size" "$root/app/icon/urllist.svg" -o "$work/$size.png"
  convert "$work/$size.png" -depth 8 "rgba:$work/$size.rgba"
done
python3 - "$work" "$root/app/urllist.ico" <<'PY'
import struct, sys
work, out = sys.argv[1], sys.argv[2]
sizes = [256, 48, 32, 24, 16]
images = []
for s in sizes:
    if s == 256:
        images.append(open(f"{work}/{s}.png", "rb").read())
        continue
    rgba = open(f"{work}/{s}.rgba", "rb").read()
    assert len(rgba) == s * s * 4
    # BITMAPINFOHEADER with twice the height (colour rows, then the mask).
    data = struct.pack("<IiiHHIIiiII", 40, s, 2 * s, 1, 32, 0, 0, 0, 0, 0, 0)
    for y in reversed(range(s)):  # bottom-up
        row = rgba[y * s * 4:(y + 1) * s * 4]
        for x in range(s):
            r, g, b, a = row[x * 4:x * 4 + 4]
            data += bytes((b, g, r, a))
    stride = ((s + 31) // 32) * 4
    for y in reversed(range(s)):  # AND mask: 1 where fully transparent
        bits = bytearray(stride)
        for x in range(s):
            if rgba[(y * s + x) * 4 + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        data += bytes(bits)
    images.append(data)
header = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
entries = b""
for s, data in zip(sizes, images):
    entries += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(out, "wb") as f:
    f.write(header + entries + b"".join(images))
PY
echo "$root/app/urllist.ico"
