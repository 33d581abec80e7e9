#!/usr/bin/env python3
"""A hostile local process against the running program's hand-over socket (hand_over_attack.sh).

    hand_over_attack.py flood SOCKET PID MB CLAIM  one message claiming CLAIM paths of 4095 bytes, MB
                                                    megabytes of it sent and held open 4 s, then closed
    hand_over_attack.py slow SOCKET PID N          N connections, each 1,000,000 bytes of a message
                                                    within the bounds, never finished, held up to 6 s
    hand_over_attack.py idle SOCKET N HOLD         N idle connections, held HOLD seconds
    hand_over_attack.py listen SOCKET LOG          a listener that answers as an instance does and
                                                    writes the paths it is handed to LOG

flood and slow print the program's resident memory (VmRSS) before, at its peak during the attack,
and after, and what became of the connections.
"""
import os
import resource
import socket
import struct
import sys
import threading
import time

HEADER = b"aerolune hand-over 1\n"
TAKEN = b"\x06"
ITEM = struct.pack(">I", 4095) + b"/" + b"x" * 4094


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


class Sampler:
    """The program's resident memory every 50 ms, while the attack runs."""

    def __init__(self, pid):
        self.pid, self.peak, self.stop = pid, 0.0, False
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stop:
            self.peak = max(self.peak, rss_mb(self.pid))
            time.sleep(0.05)

    def end(self):
        self.stop = True
        self.thread.join()
        return self.peak


def connect(path, blocking=True):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.setblocking(blocking)
    s.connect(path)
    return s


def closed_by_peer(s):
    """True once the other side has closed the connection (nothing read is kept)."""
    try:
        return s.recv(1, socket.MSG_DONTWAIT | socket.MSG_PEEK) == b""
    except BlockingIOError:
        return False
    except OSError:
        return True


def flood(path, pid, mb, claim):
    pid, total = int(pid), int(float(mb) * 1e6)
    time.sleep(1)
    before = rss_mb(pid)
    sampler = Sampler(pid)
    s = connect(path)
    s.settimeout(10)
    sent, refused = 0, None
    chunk = HEADER + struct.pack(">I", int(claim))
    try:
        s.sendall(chunk)
        sent += len(chunk)
        block = ITEM * 64
        while sent < total:
            s.sendall(block)
            sent += len(block)
    except OSError as e:
        refused = f"{type(e).__name__} after {sent / 1e6:.2f} MB"
    t_sent = time.monotonic()
    s.setblocking(False)
    while time.monotonic() - t_sent < 4:
        if refused is None and closed_by_peer(s):
            refused = f"closed by the program after {sent / 1e6:.2f} MB"
        time.sleep(0.05)
    during = sampler.end()
    held = rss_mb(pid)
    s.close()
    time.sleep(5)
    after = rss_mb(pid)
    print(f"rss MB: before {before:.1f}, peak during {during:.1f} (+{during - before:.1f}), "
          f"held 4 s {held:.1f} (+{held - before:.1f}), 5 s after closing {after:.1f} (+{after - before:.1f})")
    print(f"sent {sent / 1e6:.1f} MB; the connection: {refused or 'still open after 4 s'}")


def slow(path, pid, n):
    pid, n = int(pid), int(n)
    time.sleep(1)
    before = rss_mb(pid)
    sampler = Sampler(pid)
    body = HEADER + struct.pack(">I", 512) + ITEM * ((1_000_000 - 25) // len(ITEM))
    conns, started, ended = [], [], {}
    for _ in range(n):
        try:
            s = connect(path, blocking=False)
        except OSError as e:
            print(f"connect: {e}")
            continue
        started.append(time.monotonic())
        conns.append(s)
    sent = [0] * len(conns)
    t0 = time.monotonic()
    while time.monotonic() - t0 < 6 and len(ended) < len(conns):
        for i, s in enumerate(conns):
            if i in ended:
                continue
            if sent[i] < len(body):
                try:
                    sent[i] += s.send(body[sent[i]:])
                except BlockingIOError:
                    pass
                except OSError:
                    ended[i] = time.monotonic() - started[i]
                    continue
            if closed_by_peer(s):
                ended[i] = time.monotonic() - started[i]
        time.sleep(0.01)
    during = sampler.end()
    held = rss_mb(pid)
    for s in conns:
        s.close()
    time.sleep(3)
    after = rss_mb(pid)
    closed = sorted(ended.values())
    print(f"rss MB: before {before:.1f}, peak during {during:.1f} (+{during - before:.1f}), "
          f"at 6 s {held:.1f} (+{held - before:.1f}), 3 s after closing {after:.1f} (+{after - before:.1f})")
    print(f"{len(conns)} connections, {sum(sent) / 1e6:.1f} MB sent; closed by the program: {len(closed)}"
          + (f", {closed[0]:.2f}-{closed[-1]:.2f} s after connecting" if closed else ""))


def idle(path, n, hold):
    n, hold = int(n), float(hold)
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, n + 100)), hard))
    # A full backlog is waited out, for up to 5 s in all, so that the program takes every
    # connection it will.
    conns, error, end = [], None, time.monotonic() + 5
    while len(conns) < n and time.monotonic() < end:
        try:
            conns.append(connect(path, blocking=False))
        except BlockingIOError:
            time.sleep(0.002)
        except OSError as e:
            error = e.strerror
            break
    print(f"{len(conns)} of {n} connected" + (f", then: {error}" if error else ""), flush=True)
    time.sleep(hold)
    dropped = sum(closed_by_peer(s) for s in conns)
    for s in conns:
        s.close()
    print(f"after {hold:.0f} s {dropped} of them had been closed by the program", flush=True)


def listen(path, log):
    """Answers as an instance does, so that the start that hands over exits as if it had."""
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(8)
    os.chmod(path, 0o777)
    while True:
        c, _ = server.accept()
        c.settimeout(3)
        data = b""
        try:
            while True:
                part = c.recv(65536)
                if not part:
                    break
                data += part
                if message_paths(data) is not None:
                    break
            paths = message_paths(data) or []
            with open(log, "ab") as f:
                for p in paths:
                    f.write(p + b"\n")
            c.sendall(TAKEN)
        except OSError:
            pass
        c.close()


def message_paths(data):
    """The paths of a whole message, or None while it is not whole."""
    if len(data) < len(HEADER) + 4:
        return None
    (count,) = struct.unpack(">I", data[len(HEADER):len(HEADER) + 4])
    at, paths = len(HEADER) + 4, []
    for _ in range(count):
        if len(data) < at + 4:
            return None
        (length,) = struct.unpack(">I", data[at:at + 4])
        if len(data) < at + 4 + length:
            return None
        paths.append(data[at + 4:at + 4 + length])
        at += 4 + length
    return paths


if __name__ == "__main__":
    commands = {"flood": flood, "slow": slow, "idle": idle, "listen": listen}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](*sys.argv[2:])
