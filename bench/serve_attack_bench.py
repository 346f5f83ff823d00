#!/usr/bin/env python3
"""Server under hostile clients: how long a normal call takes while 500 idle
connections, 120 slow-header clients or 96 event streams are open, and the server's
memory before and after 40 requests with 50 MB bodies. Loopback only; every loop is
bounded.

    bench/serve_attack_bench.py [path/to/pellacor-tarnel-serve]
"""
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

TOKEN = "bench-token-0123456789abcdef"


def start_server(binary, home):
    env = dict(os.environ, HOME=home, PELLACOR_SERVE_TOKEN=TOKEN,
               XDG_DATA_HOME=home + "/.local/share", XDG_CONFIG_HOME=home + "/.config",
               XDG_CACHE_HOME=home + "/.cache", XDG_STATE_HOME=home + "/.local/state")
    proc = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = proc.stdout.readline().decode()
    port = int(line.split(":")[2].split("/")[0])
    threading.Thread(target=lambda: proc.stdout.read(), daemon=True).start()
    return proc, port


def head(port, request_line, extra=""):
    return (f"{request_line}\r\nHost: 127.0.0.1:{port}\r\n"
            f"Authorization: Bearer {TOKEN}\r\n{extra}").encode()


def read_answer(sock, limit):
    sock.settimeout(limit)
    data = b""
    try:
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            data += chunk
            end = data.find(b"\r\n\r\n")
            if end >= 0:
                lines = data[:end].decode(errors="replace").lower().split("\r\n")
                length = [int(l.split(":")[1]) for l in lines if l.startswith("content-length:")]
                if not length or len(data) >= end + 4 + length[0]:
                    break
    except OSError:
        pass
    return data


def timed_call(port, limit=30.0):
    start = time.monotonic()
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.sendall(head(port, "POST /api/invoke/get_log_directory HTTP/1.1",
                       "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}"))
        answer = read_answer(s, limit)
    took = time.monotonic() - start
    return took if answer.startswith(b"HTTP/1.1 200") else float("inf")


def calls(port, n=20, gap=0.1):
    times = []
    for _ in range(n):
        times.append(timed_call(port))
        time.sleep(gap)
    return times


def report(name, times):
    ms = [t * 1000 for t in times]
    print(f"{name}: normal call median {statistics.median(ms):.1f} ms, max {max(ms):.1f} ms "
          f"({len(ms)} calls)")


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(repo, "build",
                                                                 "pellacor-tarnel-serve")
    with tempfile.TemporaryDirectory(prefix="pellacor-serve-bench-") as root:
        home = os.path.join(root, "home")
        os.makedirs(home)
        proc, port = start_server(binary, home)
        try:
            report("quiet", calls(port))

            idle = [socket.create_connection(("127.0.0.1", port)) for _ in range(500)]
            report("500 idle connections", calls(port))
            for s in idle:
                s.close()

            slow = []
            for _ in range(120):
                s = socket.create_connection(("127.0.0.1", port))
                s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n")
                slow.append(s)
            stop = threading.Event()

            def trickle():
                while not stop.is_set():
                    for s in slow:
                        try:
                            s.send(b"X")
                        except OSError:
                            pass
                    time.sleep(0.2)

            t = threading.Thread(target=trickle)
            t.start()
            report("120 slow-header clients", calls(port, 40))
            stop.set()
            t.join()
            for s in slow:
                s.close()

            streams = []
            opened = 0
            for _ in range(96):
                s = socket.create_connection(("127.0.0.1", port))
                s.sendall(head(port, "GET /api/events HTTP/1.1", "\r\n"))
                s.settimeout(5)
                opened += s.recv(64).startswith(b"HTTP/1.1 200")
                streams.append(s)
            report(f"96 event streams asked ({opened} opened)", calls(port))
            for s in streams:
                s.close()

            time.sleep(1)
            idle_rss = rss_kib(proc.pid)
            body = b"{" * (1024 * 1024)
            statuses = []
            for _ in range(40):
                with socket.create_connection(("127.0.0.1", port)) as s:
                    s.sendall(head(port, "POST /api/invoke/set_prefs HTTP/1.1",
                                   f"Content-Length: {50 * 1024 * 1024}\r\n\r\n"))
                    try:
                        for _ in range(50):
                            s.sendall(body)
                    except OSError:
                        pass
                    statuses.append(read_answer(s, 10)[:12].decode(errors="replace"))
            after_rss = rss_kib(proc.pid)
            print(f"40 requests with 50 MB bodies: answers {sorted(set(statuses))}; "
                  f"RSS idle {idle_rss / 1024:.1f} MiB, after {after_rss / 1024:.1f} MiB "
                  f"(+{(after_rss - idle_rss) / 1024:.1f} MiB)")
        finally:
            proc.terminate()
            proc.wait(10)


if __name__ == "__main__":
    main()
