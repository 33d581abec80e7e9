#!/usr/bin/env python3
"""Records a PulseAudio source and notes when each block arrived, so that a moment in the recording
can be put on the system's clock (CLOCK_BOOTTIME, as the note probe writes it).

usage: timed_record.py DEVICE RATE OUT_PREFIX
Writes OUT_PREFIX.raw (signed 16-bit stereo at RATE) and OUT_PREFIX.times ("<ns> <frames so far>"
per block). parec asks for a 2 ms fragment, so a block arrives within a few milliseconds of the
source producing it; the earliest arrivals bound when each frame was produced (timed_frames())."""
import os
import signal
import subprocess
import sys
import time


def main():
    device, rate, prefix = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    cmd = ['parec', f'--device={device}', '--raw', '--format=s16le', f'--rate={rate}', '--channels=2',
           '--latency-msec=2']
    # Started in the background by a script, it is stopped with SIGTERM (SIGINT is ignored there).
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, bufsize=0)
    frames = 0
    with open(prefix + '.raw', 'wb') as raw, open(prefix + '.times', 'w') as times:
        fd = proc.stdout.fileno()
        pending = b''
        while True:
            try:
                block = os.read(fd, 65536)
            except KeyboardInterrupt:
                break
            if not block:
                break
            now = time.clock_gettime_ns(time.CLOCK_BOOTTIME)
            raw.write(block)
            pending += block
            whole = len(pending) // 4
            pending = pending[whole * 4:]
            frames += whole
            times.write(f'{now} {frames}\n')
    proc.terminate()


if __name__ == '__main__':
    try:
        main()
    except KeyboardInterrupt:
        pass
