#!/usr/bin/env python3
"""Drives the program that audition_bench.sh started and turns what it gathered into figures.

Phases, in this order, with the pointer parked off every window unless it auditions:
  CPU: the editor shown and hidden, alternately (shown, hidden, shown, hidden), while the set rings;
       the whole process's CPU from /proc over each phase.
  Audition: the editor shown, the pointer moved onto white keys of the lower row one after another
       (and off the window in between, which silences each), first while the set rings, then with
       play paused. Each key's onset is found in the recording and timed from the moment the
       program read the pointer's move from the X server (the note probe's "input" lines).
  First key: play still paused, the editor hidden until nothing has sounded for 8 s (the stream
       is corked), then shown, and one key a second later: the first note after the stream wakes.

usage: audition_bench.py drive PID OUT  |  audition_bench.py analyse OUT
"""
import os
import re
import subprocess
import sys
import time

PRESETS_HEIGHT = 419   # the presets window's content, large form
EDITOR_HEIGHT = 523    # the editor's content
MAKE_OWN = (458 + 100, 330 + 15)       # the presets window's "make your own chimes" button
BACK_TO_PRESETS = (500 + 113, 195 + 17)  # the editor's "Return to Presets" button
PARK = (1275, 1019)    # a corner of the screen no window covers
KEYS = [64, 67, 71, 74, 77, 81, 84, 88, 91, 95, 98, 101]  # white keys of the lower row


def now_ns():
    return time.clock_gettime_ns(time.CLOCK_BOOTTIME)


def xdo(*args):
    return subprocess.run(['xdotool', *map(str, args)], capture_output=True, text=True).stdout


def content_origin(pid, title, height):
    """The screen position of a shown window's content: its X window is the frame, menu bar
    above the content."""
    for w in xdo('search', '--onlyvisible', '--pid', pid).split():
        if title and title not in xdo('getwindowname', w):
            continue
        g = dict(re.findall(r'(\w+)=(\d+)', xdo('getwindowgeometry', '--shell', w)))
        if int(g.get('HEIGHT', 0)) >= height:
            return int(g['X']), int(g['Y']) + int(g['HEIGHT']) - height, w
    return None


def ticks(pid):
    f = open(f'/proc/{pid}/stat').read().rsplit(')', 1)[1].split()
    return int(f[11]) + int(f[12])


def thread_ticks(pid):
    """Ticks per thread name (threads of one name summed)."""
    out = {}
    for t in os.listdir(f'/proc/{pid}/task'):
        try:
            name = open(f'/proc/{pid}/task/{t}/comm').read().strip()
            out[name] = out.get(name, 0) + ticks(f'{pid}/task/{t}')
        except OSError:
            pass
    return out


def key_centre(note):
    # The editor's key rule: rows at 80 and 167, white keys on a 12-pixel pitch from x = 36.
    ordinal = [0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6][note % 12]
    top = [80, 167][note // 60]
    left = 36 + 12 * (7 * ((note % 60) // 12) + ordinal)
    return left + 6, top + 50  # low on the key, below the black keys


def drive(pid, out):
    import signal
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    log = open(os.path.join(out, 'drive.txt'), 'w')

    def note(*words):
        log.write(' '.join(map(str, words)) + '\n')
        log.flush()

    def click(origin, at):
        xdo('mousemove', origin[0] + at[0], origin[1] + at[1], 'click', 1)
        time.sleep(0.8)
        xdo('mousemove', *PARK)

    def editor(show):
        if show:
            p = content_origin(pid, '', PRESETS_HEIGHT)
            click(p, MAKE_OWN)
        else:
            e = content_origin(pid, 'Make Your Own', EDITOR_HEIGHT)
            click(e, BACK_TO_PRESETS)
        time.sleep(2)

    seconds = float(os.environ.get('CPU_SECONDS', '20'))
    xdo('mousemove', *PARK)
    for shown in (True, False, True, False):
        editor(shown)
        t0, c0, th0 = now_ns(), ticks(pid), thread_ticks(pid)
        time.sleep(seconds)
        t1, c1, th1 = now_ns(), ticks(pid), thread_ticks(pid)
        note('cpu', 'shown' if shown else 'hidden', c1 - c0, t1 - t0,
             *[f'{name.replace(" ", "_")}={th1[name] - th0.get(name, 0)}' for name in th1])

    editor(True)
    e = content_origin(pid, 'Make Your Own', EDITOR_HEIGHT)
    rounds = int(os.environ.get('AUDITIONS', '24'))
    with open(os.path.join(out, 'sink-inputs.txt'), 'w') as f:
        subprocess.run(['pactl', 'list', 'sink-inputs'], stdout=f, stderr=subprocess.STDOUT)
    for state in ('ringing', 'paused'):
        if state == 'paused':
            xdo('windowfocus', '--sync', e[2])
            xdo('key', '--clearmodifiers', 'ctrl+period')
            time.sleep(3)
        for i in range(rounds):
            k = KEYS[i % len(KEYS)]
            x, y = key_centre(k)
            note('move', now_ns(), k, state)
            xdo('mousemove', e[0] + x, e[1] + y)
            time.sleep(0.35)
            xdo('mousemove', *PARK)
            time.sleep(0.55 + 0.1 * (i % 4))  # uneven, so nothing lines up with a period
    for i in range(int(os.environ.get('FIRST_KEYS', '5'))):
        editor(False)
        time.sleep(8)
        editor(True)
        e = content_origin(pid, 'Make Your Own', EDITOR_HEIGHT)
        k = KEYS[(3 * i) % len(KEYS)]
        x, y = key_centre(k)
        note('move', now_ns(), k, 'first')
        xdo('mousemove', e[0] + x, e[1] + y)
        time.sleep(0.35)
        xdo('mousemove', *PARK)
    note('end', now_ns())


def read_recording(out, rate):
    import numpy as np
    raw = np.fromfile(os.path.join(out, 'rec.raw'), dtype='<i2').astype(np.float64) / 32768.0
    stereo = raw.reshape(-1, 2)
    mono = stereo.mean(axis=1)
    rows = np.loadtxt(os.path.join(out, 'rec.times'), dtype=np.int64, ndmin=2)
    # Frame n was produced at t0 + n / rate', where the sink's rate' differs a little from its
    # nominal one (measured: up to 0.1 %, 0.2 s over a few minutes); a block arrives no earlier
    # than its last frame was produced. So the earliest arrival of each second, against the frames
    # so far, gives a line; the line is lowered to lie under every one of them.
    late = rows[:, 0] - rows[:, 1] * 1e9 / rate
    second = rows[:, 1] // rate
    firsts = [np.flatnonzero(second == s)[np.argmin(late[second == s])] for s in np.unique(second)]
    n, t = rows[firsts, 1].astype(np.float64), late[firsts].astype(np.float64)
    slope, base = np.polyfit(n, t, 1) if len(n) > 1 else (0.0, t[0])
    base += np.min(t - (base + slope * n))
    # the moment (boottime ns) frame i was produced
    return stereo, mono, lambda i: base + slope * i + i * 1e9 / rate


def analyse(out):
    import numpy as np
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from live_bench_analyse import dropouts, onsets
    rate = int(open(os.path.join(out, 'rate.txt')).read())
    clk = os.sysconf('SC_CLK_TCK')
    drive_rows = [l.split() for l in open(os.path.join(out, 'drive.txt'))]
    cpu = {'shown': [], 'hidden': []}
    threads = {'shown': {}, 'hidden': {}}
    for r in drive_rows:
        if r[0] == 'cpu':
            seconds = int(r[3]) / 1e9
            cpu[r[1]].append(100.0 * int(r[2]) / clk / seconds)
            for word in r[4:]:
                name, _, n = word.rpartition('=')
                threads[r[1]].setdefault(name, []).append(100.0 * int(n) / clk / seconds)
    for k, v in cpu.items():
        if v:
            busy = sorted(((np.median(c), t) for t, c in threads[k].items()), reverse=True)
            print(f"cpu, editor {k}, the set ringing: median {np.median(v):.2f} % of one core"
                  f" ({', '.join(f'{c:.2f}' for c in v)}); threads: "
                  + ', '.join(f'{t} {c:.2f} %' for c, t in busy if c > 0.005))

    path = os.path.join(out, 'sink-inputs.txt')
    # the program's own stream, not the one that keeps the null sink awake
    blocks = open(path).read().split('Sink Input #') if os.path.exists(path) else []
    text = next((b for b in blocks if 'Aerolune' in b), '')
    sink_us = [int(m) for m in re.findall(r'Sink Latency: (\d+) usec', text)]
    buf_us = [int(m) for m in re.findall(r'Buffer Latency: (\d+) usec', text)]
    print(f"while auditioning: stream buffer latency {buf_us[0] / 1000 if buf_us else float('nan'):.1f} ms,"
          f" sink latency {sink_us[0] / 1000 if sink_us else float('nan'):.1f} ms (as the server reports it)")

    probe = [l.split() for l in open(os.path.join(out, 'notes.txt')) if l.strip()]
    inputs = np.array(sorted(int(f[1]) for f in probe if f[0] == 'input'))
    noteons = [(int(f[0]), int(f[2]), int(f[3])) for f in probe if f[0] not in ('input', 'sfload')]
    stereo, mono, produced = read_recording(out, rate)
    print(f"dropouts into silence over the whole run (underruns): {dropouts(stereo, rate)}")
    heard = produced(onsets(mono, rate) * rate)  # boottime ns of each onset
    moves = [(int(r[1]), int(r[2]), r[3]) for r in drive_rows if r[0] == 'move']
    results = {}
    for move_ns, key, state in moves:
        later = inputs[(inputs >= move_ns) & (inputs < move_ns + 200e6)]
        if not len(later):
            continue
        arrived = later[0]
        # An engine strike near this one could be taken for it: such auditions are left out.
        others = [t for t, k, v in noteons if k != key and abs(t - arrived) < 400e6]
        cand = heard[(heard > arrived) & (heard < arrived + 400e6)]
        entry = results.setdefault(state, {'lat': [], 'skipped': 0, 'missing': 0})
        if others:
            entry['skipped'] += 1
        elif not len(cand):
            entry['missing'] += 1
        else:
            entry['lat'].append((cand[0] - arrived) / 1e6)
    sink_ms = sink_us[0] / 1000 if sink_us else 0.0
    for state, e in results.items():
        lat = np.array(e['lat'])
        if len(lat):
            what = {'first': 'first key after the editor shows, nothing sounding'}.get(state, f'set {state}')
            print(f"audition, {what}: input to onset heard p50 {np.percentile(lat, 50):.1f} ms,"
                  f" p90 {np.percentile(lat, 90):.1f} ms, max {lat.max():.1f} ms"
                  f" ({len(lat)} keys; {e['skipped']} left out beside an engine strike,"
                  f" {e['missing']} not found); less the sink latency: p50 {np.percentile(lat, 50) - sink_ms:.1f} ms,"
                  f" max {lat.max() - sink_ms:.1f} ms")
        else:
            print(f"audition, {state}: no onset found ({e['skipped']} skipped, {e['missing']} missing)")


if __name__ == '__main__':
    if sys.argv[1] == 'drive':
        drive(int(sys.argv[2]), sys.argv[3])
    else:
        analyse(sys.argv[2])
