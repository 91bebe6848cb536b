# Prints the result tables from the files res.COND.KEY and res.alarm (lines
# "name value..."), one table of figures and targets for each condition.
# Run: awk -v keys="zv xclock ktimer clocks" -v labels="zvonibor|xclock|..." \
#          -v conds="nobus tray" -v condlabels="no session bus|..." \
#          -v loadavg=... -v bin=... -f table.awk res.*
{
    k = FILENAME; sub(/.*res\./, "", k)
    name = $1; $1 = ""; sub(/^ /, "")
    # Kept as text: compare with "+ 0", or awk compares as strings.
    v[k, name] = $0
}

# The condition of the table being printed is in cd.
function has(k) { return v[cd "." k, "status"] == "ok" }
function val(k, field) { return v[cd "." k, field] }
function row(label, fmt, field, unit,    i, s, x) {
    s = sprintf("%-40s", label)
    for (i = 1; i <= n; i++) {
        x = has(key[i]) && ((cd "." key[i], field) in v) ? sprintf(fmt, val(key[i], field)) unit : "-"
        s = s sprintf(" %-14s", x)
    }
    print s
}
function ratio(label, field,    i, s, a, b) {
    s = sprintf("%-40s %-14s", label, "")
    for (i = 2; i <= n; i++) {
        a = val(key[1], field); b = val(key[i], field)
        s = s sprintf(" %-14s", has(key[i]) && b + 0 > 0 ? sprintf("%.2fx", a / b) : "-")
    }
    print s
}
# Each program's figure divided by that of the peer with key b.
function ratio_to(label, field, b,    i, s, x) {
    if (!has(b) || val(b, field) + 0 <= 0) return
    s = sprintf("%-40s", label)
    for (i = 1; i <= n; i++) {
        x = has(key[i]) && ((cd "." key[i], field) in v) ? sprintf("%.2fx", val(key[i], field) / val(b, field)) : "-"
        s = s sprintf(" %-14s", x)
    }
    print s
}
function target(label, value, limit, ok) {
    printf "%-40s %-14s %-14s %s\n", label, value, limit, ok ? "PASS" : "MISS"
}
# Sorts the numbers of the list into a; "none" entries are left out.
function stats(list, a,    m, i, t, c, w, all) {
    w = split(list, all, " ")
    c = 0
    for (i = 1; i <= w; i++) if (all[i] != "none") a[++c] = all[i]
    # Insertion sort; the lists are short.
    for (i = 2; i <= c; i++) { t = a[i]; for (m = i - 1; m >= 1 && a[m] + 0 > t + 0; m--) a[m + 1] = a[m]; a[m + 1] = t }
    return c
}

function med(list,    a, c) {
    c = stats(list, a)
    return c ? sprintf("%.1f", c % 2 ? a[(c + 1) / 2] : (a[c / 2] + a[c / 2 + 1]) / 2) : "-"
}
# Element-wise a - b of two lists; "none" where either is missing.
function diff(la, lb,    a, b, c, i, r) {
    c = split(la, a, " "); split(lb, b, " ")
    for (i = 1; i <= c; i++)
        r = r (i > 1 ? " " : "") (a[i] == "none" || b[i] == "none" || b[i] == "" ? "none" : a[i] - b[i])
    return r
}

END {
    n = split(keys, key, " ")
    split(labels, lab, "|")
    nc = split(conds, cond, " ")
    split(condlabels, clab, "|")
    for (ci = 1; ci <= nc; ci++) {
        cd = cond[ci]
        print "== " clab[ci]
        head = sprintf("%-40s", "figure")
        for (i = 1; i <= n; i++) head = head sprintf(" %-14s", lab[i])
        print head
        line = sprintf("%40s", ""); gsub(/ /, "-", line)
        for (i = 1; i <= n; i++) line = line " --------------"
        print line
        row("start-up to window MapNotify, median", "%.1f", "map_med", " ms")
        row("  fastest start-up", "%.1f", "map_min", " ms")
        row("  slowest start-up", "%.1f", "map_max", " ms")
        row("  warm-up start (not counted)", "%.1f", "warmup", " ms")
        row("start-up to its frame mapped, median", "%.1f", "shown_med", " ms")
        row("measured period", "%.2f", "elapsed", " s")
        row("CPU time utime+stime in period", "%.2f", "cpu", " s")
        row("  run time of threads alive at end", "%.3f", "run", " s")
        row("context switches per second", "%.2f", "ctx", "")
        row("  voluntary per second", "%.2f", "vol", "")
        row("  involuntary per second", "%.2f", "inv", "")
        row("VmRSS at end, sum over processes", "%d", "rss", " kB")
        row("VmHWM at end, sum over processes", "%d", "hwm", " kB")
        row("PSS at end, sum over processes", "%d", "pss", " kB")
        row("USS at end, sum over processes", "%d", "uss", " kB")
        row("threads at end", "%d", "threads", "")
        row("processes counted", "%s", "procs", "")
        row("tray items at the watcher at end", "%d", "tray_items", "")
        ratio("zvonibor / peer: start-up", "map_med")
        ratio("zvonibor / peer: CPU time", "cpu")
        ratio("zvonibor / peer: run time", "run")
        ratio("zvonibor / peer: context switches", "ctx")
        ratio("zvonibor / peer: VmRSS", "rss")
        ratio("zvonibor / peer: VmHWM", "hwm")
        ratio("zvonibor / peer: PSS", "pss")
        ratio("zvonibor / peer: USS", "uss")
        ratio_to("start-up / tray floor's", "map_med", "qttray")
        ratio_to("start-up / fonts-first floor's", "map_med", "qtfonts")
        for (i = 1; i <= n; i++) {
            if (!has(key[i])) printf "%-40s %s\n", lab[i] ":", val(key[i], "status")
            if ((cd "." key[i], "note") in v) printf "%s: %s\n", lab[i], val(key[i], "note")
            if ((cd "." key[i], "gone") in v) printf "%s: ended during the period, not counted: %s\n", lab[i], val(key[i], "gone")
            if ((cd "." key[i], "lost_threads") in v)
                printf "%s: %d thread(s) ended during the period; switches after the first sample lost\n", lab[i], val(key[i], "lost_threads")
            if (val(key[i], "tray_shown") != "") printf "%s: the panel's host showed the item %s\n", lab[i], val(key[i], "tray_shown")
        }
        # A figure taken with the icon missing would not be the desktop's.
        if (has("zv") && (cd ".zv", "tray_items") in v && val("zv", "tray_items") + 0 == 0)
            print "zvonibor: NO TRAY ICON registered with the watcher during the period"

        print ""
        printf "%-40s %-14s %-14s %s\n", "target", "value", "limit", "result"
        print "---------------------------------------- -------------- -------------- ------"
        if (has("xclock")) {
            target("start-up at most 2x xclock's", sprintf("%.1f ms", val("zv", "map_med")),
                   sprintf("%.1f ms", 2 * val("xclock", "map_med")), val("zv", "map_med") + 0 <= 2 * val("xclock", "map_med"))
            target("CPU over the period at most xclock's", sprintf("%.2f s", val("zv", "cpu")),
                   sprintf("%.2f s", val("xclock", "cpu")), val("zv", "cpu") + 0 <= val("xclock", "cpu") + 0)
            target("  the same, as exact run time", sprintf("%.3f s", val("zv", "run")),
                   sprintf("%.3f s", val("xclock", "run")), val("zv", "run") + 0 <= val("xclock", "run") + 0)
        } else print "start-up and CPU against xclock: xclock not measured"
        if (has("ktimer"))
            target("start-up at most half of KTimer's", sprintf("%.1f ms", val("zv", "map_med")),
                   sprintf("%.1f ms", val("ktimer", "map_med") / 2), val("zv", "map_med") + 0 <= val("ktimer", "map_med") / 2)
        else print "start-up against KTimer: KTimer not measured"
        target("VmRSS at most 30 MB (30720 kB)", val("zv", "rss") " kB", "30720 kB", val("zv", "rss") + 0 <= 30720)
        print ""
    }

    if (("alarm", "map_ms") in v) {
        print "== alarms of zvonibor, " v["alarm", "cond"]
        printf "%-40s %-14s %-14s %s\n", "target", "value", "limit", "result"
        print "---------------------------------------- -------------- -------------- ------"
        split("map_ms|sound_ms", fld, "|")
        split("window MapNotify|first sound at sink", what, "|")
        for (j = 1; j <= 2; j++) {
            c = stats(v["alarm", fld[j]], s)
            miss = split(v["alarm", fld[j]], tmp, " ") - c
            md = c % 2 ? s[(c + 1) / 2] + 0 : (s[c / 2] + s[c / 2 + 1]) / 2
            worst = s[c] + 0
            target("firing to " what[j] ", median", sprintf("%.1f ms", md), "300 ms", c && md < 300 && !miss)
            target("firing to " what[j] ", worst", sprintf("%.1f ms", worst), "600 ms", c && worst <= 600 && !miss)
            if (miss) printf "  %d alarm(s) with no sound heard\n", miss
        }
        d = v["alarm", "ring_delay_s"] * 1000
        c = split(v["alarm", "spacing_ms"], s, " ")
        sum = 0; lo = 1e9; hi = -1e9
        for (i = 1; i <= c; i++) { e = s[i] - d; sum += e; if (e < lo) lo = e; if (e > hi) hi = e }
        if (c) {
            target("ring spacing - " d " ms, mean", sprintf("%+.1f ms", sum / c), "+-20 ms", sum / c <= 20 && sum / c >= -20)
            target("ring spacing - " d " ms, min", sprintf("%+.1f ms", lo), "+-20 ms", lo >= -20)
            target("ring spacing - " d " ms, max", sprintf("%+.1f ms", hi), "+-20 ms", hi <= 20)
        } else print "ring spacing: fewer than two rings heard"
        print ""
        print "firing latency per alarm, window (ms): " v["alarm", "map_ms"]
        print "firing latency per alarm, sound (ms):  " v["alarm", "sound_ms"]
        print "clock paint at the firing tick (ms):   " v["alarm", "paint_ms"]
        printf "  medians: target -> paint %s ms, paint -> window %s ms, window -> sound %s ms\n",
            med(v["alarm", "paint_ms"]), med(diff(v["alarm", "map_ms"], v["alarm", "paint_ms"])),
            med(diff(v["alarm", "sound_ms"], v["alarm", "map_ms"]))
        printf "ringing with RingDelay %d s: %d rings, spacings (ms): %s\n", d / 1000, c + 1, v["alarm", "spacing_ms"]
        printf "  its first ring %s ms and window %s ms after the target second\n",
            v["alarm", "ring_first_ms"], v["alarm", "ring_map_ms"]
        printf "VmRSS before the first alarm %s kB, after its sound %s kB\n", v["alarm", "rss_idle_kb"],
            v["alarm", "rss_first_alarm_kb"]
        printf "sound times: recorder stop known to +-%.1f ms, plus its 10 ms buffer\n", v["alarm", "stop_gap_ms"] / 2
        print ""
    }
    for (ci = 1; ci <= nc; ci++) {
        cd = cond[ci]
        for (i = 1; i <= n; i++)
            if (has(key[i]) && !((cd "." key[i], "note") in v))
                printf "start-ups of %s, %s (ms): %s\n", lab[i], cd, val(key[i], "runs")
    }
    print "load average before the runs: " loadavg
    print "program sha256 (first 12 hex): " bin
}
