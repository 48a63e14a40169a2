#!/usr/bin/env bash
# Runs the same readings through two builds of chirovista, headless with a
# trace, and says whether every screen, text, event and printed byte is the
# same. For changes that must not change behaviour.
# Usage: compare_traces.sh OLD_BINARY NEW_BINARY
# PNG files are compared by their pixels, so that a change of encoder alone
# does not count; everything else is compared byte for byte.
set -euo pipefail
old=${1:?usage: compare_traces.sh OLD_BINARY NEW_BINARY}
new=${2:?usage: compare_traces.sh OLD_BINARY NEW_BINARY}
old=$(realpath "$old")
new=$(realpath "$new")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

all_marks='{Enter}1234567012345678012345678901234012345670123450123450123450'
scripts=(
  "full-reading:${all_marks}S{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}P{Enter}YiI{Enter}{Esc}"
  "help-and-refusals:i{Enter}{Enter}{Enter}{Enter}{Enter}x{Enter}a9{F1}[123]0{Up}0000000P{Enter}N"
  "printer-off:{Enter}00000000{printer:off}P{Enter}{printer:on}{Enter}N"
  "fatal-report:{Enter}10000000{printer:fail-after:300}P{Enter}{Enter}"
  "no-ega:{Enter}"
)

# The RGB pixels of a trace PNG: 8-bit RGB, or a palette of 1 to 8 bits a
# pixel, as any encoder of the program's has written them.
pixels() {
  python3 - "$1" <<'EOF'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat, width, height, depth, kind, palette = 8, b"", 0, 0, 8, 2, b""
while pos < len(data):
    length, name = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if name == b"IHDR":
        width, height, depth, kind = struct.unpack(">IIBB", body[:10])
    elif name == b"PLTE":
        palette = body
    elif name == b"IDAT":
        idat += body
    pos += 12 + length
step = 3 if kind == 2 else 1
stride = width * 3 if kind == 2 else (width * depth + 7) // 8
raw, rows, prev = zlib.decompress(idat), [], bytearray(stride)
for y in range(height):
    f = raw[y * (stride + 1)]
    row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = row[i - step] if i >= step else 0
        b = prev[i]
        c = prev[i - step] if i >= step else 0
        if f == 1: row[i] = (row[i] + a) & 255
        elif f == 2: row[i] = (row[i] + b) & 255
        elif f == 3: row[i] = (row[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            row[i] = (row[i] + pred) & 255
    rows.append(row)
    prev = row
out = bytearray()
for row in rows:
    if kind == 2:
        out += row
        continue
    per = 8 // depth
    for x in range(width):
        index = (row[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1)
        out += palette[3 * index:3 * index + 3]
sys.stdout.buffer.write(struct.pack(">II", width, height) + bytes(out))
EOF
}

differences=0
for entry in "${scripts[@]}"; do
  name=${entry%%:*}
  keys=${entry#*:}
  extra=()
  [[ $name == no-ega ]] && extra=(--no-ega)
  for side in old new; do
    binary=$old
    [[ $side == new ]] && binary=$new
    mkdir -p "$work/$side/$name"
    (cd "$work/$side/$name" &&
      "$binary" --headless --date 1991-03-07 --keys "$keys" --trace trace \
        --printer printout.txt "${extra[@]}" >stdout 2>stderr;
      echo $? >status) || true
  done
  a=$work/old/$name
  b=$work/new/$name
  found=$work/$name.differences
  while IFS= read -r file; do
    if [[ ! -e $b/$file ]]; then
      echo "$name: $file is missing from the new run"
    elif [[ $file == *.png ]]; then
      cmp -s <(pixels "$a/$file") <(pixels "$b/$file") ||
        echo "$name: the pixels of $file differ"
    elif ! cmp -s "$a/$file" "$b/$file"; then
      echo "$name: $file differs"
    fi
  done < <(cd "$a" && find . -type f | sort) >"$found"
  if [[ $(cd "$b" && find . -type f | wc -l) != $(cd "$a" && find . -type f | wc -l) ]]; then
    echo "$name: the two runs wrote different numbers of files" >>"$found"
  fi
  head -n 5 "$found"
  differences=$((differences + $(wc -l <"$found")))
  echo "$name: $(ls "$a/trace" | grep -c png) screens compared"
done
if ((differences)); then
  echo "$differences differences"
  exit 1
fi
echo "the two builds behave the same"
