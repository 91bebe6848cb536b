#!/usr/bin/env bash
# A message box under openbox shows its whole title: the exit question's
# frame leaves its title the room it needs in openbox's title font beside the
# frame's buttons, the box stays centred, and its text and buttons keep the
# layout that Qt gives them.
set -euo pipefail
BIN=$(realpath "$1")
. "$(dirname "$0")/../desktop.sh"
start_desktop

start_program "$BIN"
wmctrl -i -c "$MAIN"
wait_for question >/dev/null || fail "closing did not ask"
box=$(question)
# Framed, as the window manager frames it.
program_answered "$box"
title=$(xdotool getwindowname "$box")

# openbox's title font (rc.xml: family, points, weight) as fontconfig
# resolves it, at the display's resolution.
read -r family points weight < <("$PYTHON" - <<'PY'
import xml.etree.ElementTree as et
ns = {"ob": "http://openbox.org/3.4/rc"}
font = et.parse("/etc/xdg/openbox/rc.xml").find(".//ob:font[@place='ActiveWindow']", ns)
print(*(font.find("ob:" + k, ns).text for k in ("name", "size", "weight")))
PY
)
font=$(fc-match -f '%{file}' "$family:$weight")
dpi=$(xdpyinfo | awk '/resolution:/ { split($2, r, "x"); print r[1] }')
needed=$(convert -density "$dpi" -pointsize "$points" -font "$font" label:"$title" -format %w info:)

# The frame's parts: the widths of the title bar's pieces lower than the bar
# itself; the label, where openbox writes the title with 2 px blank
# on either side, is the widest.
frame=$(xwininfo -id "$box" -children | awk '/Parent window id/ { print $4 }')
read -r _ fy _ _ <<<"$(client_area "$frame")"
read -r cx cy cw ch <<<"$(client_area "$box")"
pieces() {
    local w y width height
    for w in $(xwininfo -id "$frame" -tree | grep -o '^ *0x[0-9a-f]*'); do
        xwininfo -id "$w" | grep -q IsViewable || continue
        read -r _ y width height <<<"$(client_area "$w")"
        if ((y > fy && y + height < cy && height < cy - fy - 2)); then echo "$width"; fi
    done
}
label_width=$(pieces | sort -n | tail -n1)
[ -n "$label_width" ] || fail "no title label in the frame"
room=$((label_width - 4))
((room >= needed)) || fail "\"$title\" needs $needed px in $family $weight $points pt; the frame leaves $room (box $cw px wide)"
echo "ok: \"$title\" needs $needed px, the frame leaves $room"

# Centred on the 1024x768 screen.
((((2 * cx + cw - 1024) ** 2) <= 16)) || fail "box at $cx, $cw wide, is not centred"
echo "ok: the box is centred"

# The icon and the text at the top left, the buttons at the bottom right, the
# same margin from the box's edges: the columns holding anything but the box's background, in the
# band of the icon and the text and in that of the buttons.
import -window "$box" "$WORK/box.png"
background=$(convert "$WORK/box.png" -format '%[pixel:p{1,1}]' info:)
inked() {
    convert "$WORK/box.png" -crop "${cw}x$2+0+$1" +repage -fuzz 3% -fill white -opaque "$background" \
        -fill black +opaque white -negate -scale "${cw}x1!" -threshold 0 txt:- \
        | awk -F'[,:]' 'NR > 1 && /#FFFFFF/ { if (first == "") first = $1; last = $1 } END { print first, last }'
}
read -r text_from _ <<<"$(inked 5 40)"
read -r buttons_from buttons_to <<<"$(inked $((ch - 35)) 30)"
margin=$((cw - 1 - buttons_to))
((text_from == margin && margin > 0 && margin < 20)) \
    || fail "margins: the icon at $text_from, the buttons end $margin px from the right"
((buttons_from > text_from)) || fail "the buttons span $buttons_from-$buttons_to of $cw px: not at the right"
echo "ok: the text at the top left, the buttons at the bottom right"

quit_with_yes
