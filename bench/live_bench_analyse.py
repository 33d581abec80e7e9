#!/usr/bin/env python3
"""Turns what live_bench.sh gathered into its figures."""
import argparse
import os
import re
import wave

import numpy as np


def read_wav(path):
    with wave.open(path, 'rb') as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        raw = w.readframes(w.getnframes())
    dtype = {2: np.int16, 4: np.int32}[width]
    x = np.frombuffer(raw, dtype=dtype).astype(np.float64) / float(np.iinfo(dtype).max + 1)
    return x.reshape(-1, channels), rate


def dbfs(v):
    return 20 * np.log10(v) if v > 0 else float('-inf')


def onsets(mono, rate):
    """Moments (s) where a strike starts: the level over 1 ms jumps above four times the loudest
    of the 30 ms before it and above an eighth of the recording's loud strikes. The sample is the
    first one above that level within its millisecond."""
    hop = rate // 1000
    frames = len(mono) // hop
    level = np.abs(mono[:frames * hop]).reshape(frames, hop).max(axis=1)
    loud = np.percentile(level, 99.5) if frames else 0
    found, i = [], 30
    while i < frames:
        before = level[i - 30:i - 2].max()
        if level[i] > loud / 8 and level[i] > 4 * before:
            # the first sample above the level before it, within the millisecond ahead of the jump
            block = np.abs(mono[(i - 1) * hop:(i + 1) * hop])
            j = int(np.argmax(block > max(4 * before, loud / 64)))
            found.append(((i - 1) * hop + j) / rate)
            i += 150
        else:
            i += 1
    return np.array(found)


def dropouts(stereo, rate):
    """Stretches of at least 2 ms of digital silence that cut into sound still ringing above
    -50 dBFS, with sound again within half a second: what an underrun leaves in a recording. A
    note dying away never ends that way."""
    mono = np.abs(stereo).max(axis=1)
    silent = mono == 0
    edges = np.flatnonzero(np.diff(silent.astype(np.int8)) == 1) + 1  # first silent sample of a run
    count = 0
    for start in edges:
        before = mono[max(0, start - rate // 200):start]
        if len(before) and before.max() > 10 ** (-50 / 20):
            end = start
            while end < len(silent) and silent[end] and end - start < rate // 500:
                end += 1
            # an underrun is followed by sound again; the end of the program is not
            if end - start >= rate // 500 and not silent[start:start + rate // 2].all():
                count += 1
    return count


def onset_errors(strikes_ms, heard_s):
    """Each strike's onset error: when it was heard, against when it was played plus the constant
    latency. The recording's sample clock runs at its own steady rate against the program's
    clock (the same before and after any change to the program), so the latency is fitted as a
    straight line over the run; its slope is returned with the errors."""
    strikes = (np.asarray(strikes_ms) - strikes_ms[0]) / 1000.0
    best = None
    for h in heard_s[:20]:
        for s in strikes[:20]:
            off = h - s
            d = np.array([np.min(np.abs(heard_s - (t + off))) for t in strikes])
            n = int(np.sum(d < 0.030))
            if best is None or n > best[0]:
                best = (n, off)
    off = best[1]
    delay = np.array([heard_s[np.argmin(np.abs(heard_s - (t + off)))] - t for t in strikes])
    matched = np.abs(delay - off) < 0.100
    t, d = strikes[matched], delay[matched]
    fit = np.polyfit(t, d, 1)
    # fitted again on the strikes within 10 ms of the first line, so late ones do not tilt it
    steady = np.abs(d - np.polyval(fit, t)) < 0.010
    if steady.sum() >= 2:
        fit = np.polyfit(t[steady], d[steady], 1)
    errs = d - np.polyval(fit, t)
    return np.abs(errs) * 1000.0, int(np.sum(matched)), len(strikes), fit[0] * 1000.0


def onset_report(what, strikes_path, wav_path, after_ms):
    """Prints the onset error of onset_bench's strikes (as it wrote them to `strikes_path`) played
    after `after_ms` on the steady clock, heard in the recording at `wav_path`. A strike whose call
    took over 2 ms is left out, as in main()."""
    lines = [l.split() for l in open(strikes_path) if l.strip()] if os.path.exists(strikes_path) else []
    strikes = [float(f[0]) for f in lines if float(f[1]) - float(f[0]) <= 2.0 and float(f[0]) > after_ms]
    rec, rate = read_wav(wav_path) if os.path.exists(wav_path) else (np.zeros((0, 2)), 0)
    heard = onsets(rec.mean(axis=1), rate) if len(rec) else []
    if len(strikes) > 2 and len(heard) > 2:
        errs, matched, total, slope = onset_errors(strikes, heard)
        print(f"{what}: onset error p50 {np.percentile(errs, 50):.2f} ms, p99 {np.percentile(errs, 99):.2f} ms,"
              f" max {errs.max():.2f} ms ({matched} of {total} strikes heard, recorded at {rate} Hz)")
    else:
        print(f"{what}: onset error not measured ({len(strikes)} strikes, {len(heard)} onsets heard)")


def main():
    p = argparse.ArgumentParser()
    for name in ('out',):
        p.add_argument('--' + name)
    for name in ('wind', 'volume', 'paused', 'cpu-ticks', 'server-ticks', 'elapsed-ns', 'clk-tck',
                 'hwm-kb', 'started-ticks'):
        p.add_argument('--' + name, type=int)
    a = p.parse_args()
    elapsed = a.elapsed_ns / 1e9
    cpu = 100.0 * a.cpu_ticks / a.clk_tck / elapsed
    server = 100.0 * a.server_ticks / a.clk_tck / elapsed
    print(f"settings: wind {a.wind}, volume {a.volume}{', paused' if a.paused else ''}")
    print(f"cpu: {cpu:.2f} % of one core over {elapsed:.1f} s (sound server {server:.2f} %)")
    print(f"peak resident memory: {a.hwm_kb / 1024:.1f} MB")
    threads = {}
    for name, sign in (('threads0.txt', -1), ('threads1.txt', 1)):
        path = os.path.join(a.out, name)
        if os.path.exists(path):
            for line in open(path):
                thread, _, ticks = line.rstrip().rpartition(' ')
                if ticks.isdigit():
                    threads[thread] = threads.get(thread, 0) + sign * int(ticks)
    busy = sorted(((t, 100.0 * n / a.clk_tck / elapsed) for t, n in threads.items()), key=lambda x: -x[1])
    print("threads: " + ", ".join(f"{t} {c:.2f} %" for t, c in busy if c > 0.005))

    text = open(os.path.join(a.out, 'sink-inputs.txt')).read()
    buffer_us = sum(int(m) for m in re.findall(r'Buffer Latency: (\d+) usec', text)[:1])
    sink_us = sum(int(m) for m in re.findall(r'Sink Latency: (\d+) usec', text)[:1])
    rate = re.findall(r'Sample Spec\w*: \S+ \S+ (\d+)Hz', text)  # pactl's "Sample Spec..." line
    print(f"stream: {rate[0] if rate else '?'} Hz, buffer latency {buffer_us / 1000:.1f} ms,"
          f" sink latency {sink_us / 1000:.1f} ms")

    notes_path = os.path.join(a.out, 'notes.txt')
    if os.path.exists(notes_path) and os.path.getsize(notes_path) > 0:
        lines = [l.split() for l in open(notes_path) if l.strip()]
        started_ns = a.started_ticks * 1e9 / a.clk_tck
        for f in lines:
            if f[0] == 'sfload':
                print(f"soundfont load: {(int(f[1]) - started_ns) / 1e6:.0f} to {(int(f[2]) - started_ns) / 1e6:.0f} ms"
                      f" after process start")
                break
        first_ns = next((int(f[0]) for f in lines if f[0] not in ('sfload', 'input')), None)
        struck = (first_ns - started_ns) / 1e6 if first_ns else float('nan')
        print(f"start-up chord: first note-on {struck:.0f} ms after process start,"
              f" heard about {struck + (buffer_us + sink_us) / 1000:.0f} ms after (+ buffer and sink latency;"
              f" process start is known to 10 ms)")

    audio, rate = read_wav(os.path.join(a.out, 'audio.wav'))
    peak = np.max(np.abs(audio)) if len(audio) else 0
    clipped = int(np.sum(np.abs(audio) >= 0.999))
    print(f"loudest moment heard: {dbfs(peak):.1f} dBFS, {clipped} samples at full scale,"
          f" {dropouts(audio, rate)} dropouts into silence")

    log_path = os.path.join(a.out, 'onset.log')
    if os.path.exists(log_path):
        for line in open(log_path):
            if line.startswith('note player made') or line.startswith('hand player'):
                print(line.rstrip())
    strikes_path = os.path.join(a.out, 'strikes.txt')
    if os.path.exists(strikes_path):
        lines = [l.split() for l in open(strikes_path) if l.strip()]
        # A strike whose call took over 2 ms was put aside by a busy machine inside it: when its note
        # was timed is not known, so it says nothing of the note player's onsets.
        strikes = [float(f[0]) for f in lines if len(f) < 2 or float(f[1]) - float(f[0]) <= 2.0]
        if len(strikes) < len(lines):
            print(f"onset strikes left out: {len(lines) - len(strikes)} of {len(lines)}"
                  f" (their call took over 2 ms)")
        rec, rate = read_wav(os.path.join(a.out, 'onsets.wav'))
        heard = onsets(rec.mean(axis=1), rate)
        if len(strikes) > 2 and len(heard) > 2:
            errs, matched, total, slope = onset_errors(strikes, heard)
            print(f"onset error: p50 {np.percentile(errs, 50):.2f} ms, p99 {np.percentile(errs, 99):.2f} ms,"
                  f" max {errs.max():.2f} ms ({matched} of {total} strikes heard;"
                  f" recording clock {slope:+.2f} ms/s)")
        else:
            print(f"onset error: not measured ({len(strikes)} strikes, {len(heard)} onsets heard)")


if __name__ == '__main__':
    main()
