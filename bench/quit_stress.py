#!/usr/bin/env python3
"""Quits at random moments of start-up, hundreds of times: each start of the real program is ended
0.5-3 s in, by SIGTERM or by Ctrl+Q on its window, while the machine is loaded, and each end is
checked: a normal exit with the settings written, or a crash (a signal, or a sanitizer's report),
or a quit that hung. Crashes keep their stderr and core file (the folder they ran in holds the
core, `ulimit -c unlimited`), so an AddressSanitizer build (see --help) gives a backtrace. Also
prints how long each quit took, from the request to the process's end: a quit during start-up
must not wait for the soundfont to load.

Several workers run at once, each with a display (Xvfb) and a sound server (PulseAudio with a null
sink) of its own, so the program starts as it does in a desktop session; --no-sound leaves the
server out, as on a machine without one.

usage: quit_stress.py [--runs 300] [--workers 4] [--program PATH] [--load N] [--load-cmd CMD]
                      [--out DIR] [--seed S] [--no-sound]
  --load N        also run `stress-ng --cpu N` (Debian: stress-ng) for the whole run; 0: none
  --load-cmd CMD  also run CMD (through sh) over and over for the whole run, a parallel build say:
                  it loads memory and the disk as well, where stress-ng loads the processors only
An AddressSanitizer build of the program alone:
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \\
        -DCMAKE_CXX_FLAGS="-fsanitize=address -fno-omit-frame-pointer" \\
        -DAEROLUNE_BUILD_TESTS=OFF -DAEROLUNE_BUILD_BENCH=OFF -DAEROLUNE_BUILD_FUZZ=OFF
  cmake --build build-asan --target aerolune
  bench/quit_stress.py --program "build-asan/Aerolune 4.2/bin/aerolune"
Needs Xvfb, xdotool, pulseaudio and pactl (Debian: xvfb xdotool pulseaudio pulseaudio-utils).
"""
import argparse
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
PREFS = "Aerolune_Preferences.alp"


def parse():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--runs", type=int, default=300)
    p.add_argument("--workers", type=int, default=4)
    p.add_argument("--program", default=None)
    p.add_argument("--load", type=int, default=0)
    p.add_argument("--load-cmd", default=None)
    p.add_argument("--out", default="/tmp/aerolune-quit-stress")
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--no-sound", action="store_true")
    p.add_argument("--earliest", type=float, default=0.5)
    p.add_argument("--latest", type=float, default=3.0)
    a = p.parse_args()
    if a.program is None:
        # From the source tree's bench/ or the build folder's bench/.
        for build in (HERE.parent / "build", HERE.parent):
            candidate = build / "Aerolune 4.2" / "bin" / "aerolune"
            if candidate.exists():
                a.program = str(candidate)
                break
    if not a.program or not Path(a.program).exists():
        sys.exit("quit_stress: no program; give --program")
    for tool in ["Xvfb", "xdotool"] + ([] if a.no_sound else ["pulseaudio", "pactl"]):
        if not shutil.which(tool):
            sys.exit(f"quit_stress: needs {tool}")
    return a


def free_display():
    n = 150 + random.randrange(300)
    while Path(f"/tmp/.X11-unix/X{n}").exists() or Path(f"/tmp/.X{n}-lock").exists():
        n += 1
    return n


class Worker:
    """A session of its own: display, sound server, settings folder; starts run one at a time."""

    def __init__(self, index, out, sound):
        self.dir = out / f"worker-{index}"
        shutil.rmtree(self.dir, ignore_errors=True)
        self.runtime = self.dir / "runtime"
        for d in ("runtime", "config", "home", "tmp"):
            (self.dir / d).mkdir(parents=True)
        self.runtime.chmod(0o700)
        self.display = f":{free_display()}"
        self.env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=str(self.runtime),
                        XDG_CONFIG_HOME=str(self.dir / "config"), HOME=str(self.dir / "home"),
                        TMPDIR=str(self.dir / "tmp"))
        for k in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
            self.env.pop(k, None)
        # A session bus, as a desktop session has: without one, libdbus forks a helper to start one
        # (its "autolaunch") from inside the program, and under AddressSanitizer that child can
        # hang before its exec with the program's sockets, the hand-over's among them, held open.
        self.bus = None
        if shutil.which("dbus-daemon"):
            self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env, text=True)
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Ready once its socket is there.
        socket = Path(f"/tmp/.X11-unix/X{self.display[1:]}")
        for _ in range(100):
            if socket.exists():
                break
            time.sleep(0.05)
        self.sound = sound
        if sound:
            subprocess.run(["pulseaudio", "--daemonize=yes", "--exit-idle-time=-1", "-n",
                            "--load=module-null-sink sink_name=capture", "--load=module-native-protocol-unix"],
                           env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        if sound:
            subprocess.run(["pactl", "set-default-sink", "capture"], env=self.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Keys go to the window under the pointer (no window manager): the middle of the screen,
        # where the start-up window and the presets window open.
        subprocess.run(["xdotool", "mousemove", "640", "512"], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        if self.sound:
            subprocess.run(["pulseaudio", "--kill"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.xvfb.terminate()
        self.xvfb.wait()
        if self.bus:
            self.bus.terminate()
            self.bus.wait()

    def run(self, program, n, delay, how):
        """One start, quit `delay` seconds in by `how`; returns a dict of what happened."""
        run_dir = self.dir / f"run-{n}"
        run_dir.mkdir()
        prefs = self.dir / "config" / PREFS
        before = prefs.stat().st_mtime_ns if prefs.exists() else None
        err = open(run_dir / "stderr", "wb")
        env = dict(self.env, ASAN_OPTIONS="detect_leaks=0:abort_on_error=0")
        proc = subprocess.Popen([program], cwd=run_dir, env=env, stdout=subprocess.DEVNULL, stderr=err,
                                preexec_fn=lambda: __import__("resource").setrlimit(
                                    __import__("resource").RLIMIT_CORE, (-1, -1)))
        time.sleep(delay)
        asked = time.monotonic()
        sent = asked
        if proc.poll() is None:
            if how == "SIGTERM":
                proc.send_signal(signal.SIGTERM)
            else:
                subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+q"], env=self.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                # xdotool's own start is slow on a loaded machine: also timed from its return.
                sent = time.monotonic()
        hung = False
        try:
            # Ctrl+Q reaches the program only where its window has the pointer; one that found no
            # window is ended by SIGTERM after 4 s.
            code = proc.wait(timeout=4 if how == "ctrl+q" else 10)
        except subprocess.TimeoutExpired:
            if how == "ctrl+q":
                how = "ctrl+q missed, SIGTERM"
                asked = sent = time.monotonic()
                proc.send_signal(signal.SIGTERM)
            try:
                code = proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                hung = True
                proc.kill()
                code = proc.wait()
        ended = time.monotonic()
        took, since_sent = ended - asked, ended - sent
        err.close()
        text = (run_dir / "stderr").read_text(errors="replace")
        after = prefs.stat().st_mtime_ns if prefs.exists() else None
        # SIGTERM's own end: the signal came before the program had taken it over, so early that
        # nothing was read or changed yet.
        early = code == -signal.SIGTERM
        # The session's display went (Qt then aborts, as it does without one): the harness's, not
        # the program's; counted apart.
        no_display = "could not connect to display" in text
        crashed = not no_display and (code < 0 and code not in (-signal.SIGKILL, -signal.SIGTERM)
                                      or "Sanitizer" in text or "runtime error" in text)
        early = early or no_display
        result = dict(n=n, delay=delay, how=how, code=code, took=took, since_sent=since_sent, hung=hung,
                      crashed=crashed, early=early,
                      no_display=no_display,
                      written=after is not None and after != before, dir=str(run_dir))
        result["stderr"] = text.strip().splitlines()[-1] if text.strip() else ""
        if not crashed and not hung and (early or code == 0 and result["written"]):
            shutil.rmtree(run_dir, ignore_errors=True)
        return result


def main():
    a = parse()
    rng = random.Random(a.seed)
    out = Path(a.out)
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    load = None
    if a.load > 0:
        if not shutil.which("stress-ng"):
            sys.exit("quit_stress: --load needs stress-ng")
        load = subprocess.Popen(["stress-ng", "--cpu", str(a.load), "--quiet"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    again = None
    if a.load_cmd:
        again = subprocess.Popen(["sh", "-c", f"while true; do {a.load_cmd}; done"], start_new_session=True,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    workers = [Worker(i, out, not a.no_sound) for i in range(a.workers)]
    plan = [(n, rng.uniform(a.earliest, a.latest), rng.choice(["SIGTERM", "ctrl+q"])) for n in range(a.runs)]
    results, lock = [], threading.Lock()

    def work(w):
        while True:
            with lock:
                if not plan:
                    return
                n, delay, how = plan.pop(0)
            r = w.run(a.program, n, delay, how)
            with lock:
                results.append(r)
                if r["crashed"] or r["hung"]:
                    print(f"run {n}: {'crashed' if r['crashed'] else 'hung'} (code {r['code']}, {how} at "
                          f"{delay:.2f} s): {r['dir']}", flush=True)
                if len(results) % 50 == 0:
                    print(f"{len(results)} runs", flush=True)

    threads = [threading.Thread(target=work, args=(w,)) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for w in workers:
        w.close()
    if load:
        load.terminate()
        load.wait()
    if again:
        os.killpg(again.pid, signal.SIGTERM)
        again.wait()

    loadavg = Path("/proc/loadavg").read_text().split()[:3]
    crashed = [r for r in results if r["crashed"]]
    hung = [r for r in results if r["hung"]]
    early = [r for r in results if r["early"] and not r["crashed"]]
    normal = [r for r in results if not r["crashed"] and not r["hung"] and not r["early"]]
    unwritten = [r for r in normal if not r["written"] or r["code"] != 0]
    def spread(runs, key="took"):
        took = sorted(r[key] for r in runs)
        if not took:
            return "none"
        q = lambda p: took[min(len(took) - 1, int(p * len(took)))] * 1000
        return (f"p50 {q(0.5):.0f} ms, p99 {q(0.99):.0f} ms, max {took[-1] * 1000:.0f} ms, "
                f"over 1 s: {sum(t > 1 for t in took)} of {len(took)}")
    print(f"{len(results)} quits ({sum(r['how'] == 'SIGTERM' for r in results)} by SIGTERM, "
          f"{sum(r['how'] == 'ctrl+q' for r in results)} by Ctrl+Q), {a.workers} at once, "
          f"stress-ng --cpu {a.load}{', and ' + a.load_cmd if a.load_cmd else ''}, "
          f"load average at the end {' '.join(loadavg)}")
    lost_display = [r for r in results if r["no_display"]]
    print(f"crashed {len(crashed)}, hung {len(hung)}, exited without 0 or without writing the settings "
          f"{len(unwritten)}, ended by SIGTERM before the program took the signal over "
          f"{len(early) - len(lost_display)}, found no display {len(lost_display)}")
    # From the request to the process's end: the signal, or the key sent with xdotool.
    for how in ("SIGTERM", "ctrl+q", "ctrl+q missed, SIGTERM"):
        runs = [r for r in normal if r["how"] == how]
        if runs:
            print(f"quit by {how}: {spread(runs)}")
            if how == "ctrl+q":
                print(f"  from xdotool's return: {spread(runs, 'since_sent')}")
    for r in crashed + hung + unwritten[:10]:
        print(f"  run {r['n']}: code {r['code']}, {r['how']} at {r['delay']:.2f} s, "
              f"{'written' if r['written'] else 'not written'}: {r['dir']}")
        if r["stderr"]:
            print(f"    {r['stderr']}")
    return 1 if crashed or hung else 0


if __name__ == "__main__":
    sys.exit(main())
