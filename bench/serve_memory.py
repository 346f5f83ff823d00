#!/usr/bin/env python3
"""Server memory over repeated scans: starts pellacor-tarnel-serve on HOME, runs SCANS
complete scans one after another through /api/invoke/start_scan (waiting for each
"scan-finished" on /api/events), and prints the server's resident memory (VmRSS, KiB)
after each, one number a line. Only the server started here is ever signalled.

usage: serve_memory.py SERVE_BIN HOME SYSTEM_ROOT [SCANS]
"""
import json
import os
import secrets
import signal
import subprocess
import sys
import threading
import time
import urllib.request


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def main():
    serve_bin, home, system_root = sys.argv[1:4]
    scans = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    token = secrets.token_hex(24)
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "LANG": "C.UTF-8",
        "HOME": home,
        "XDG_DATA_HOME": home + "/.local/share",
        "XDG_CONFIG_HOME": home + "/.config",
        "XDG_CACHE_HOME": home + "/.cache",
        "XDG_STATE_HOME": home + "/.local/state",
        "PELLACOR_SERVE_TOKEN": token,
    }
    server = subprocess.Popen([serve_bin, "--port", "0", "--system-root", system_root], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        url = server.stdout.readline().strip()
        # The server echoes its log lines on standard output: keep the pipe flowing.
        threading.Thread(target=lambda: [None for _ in server.stdout], daemon=True).start()
        origin = url.split("/#")[0]
        auth = {"Authorization": f"Bearer {token}"}
        events = urllib.request.urlopen(urllib.request.Request(origin + "/api/events", headers=auth))

        def wait_for(name):
            event = None
            for raw in events:
                line = raw.decode("utf-8", "replace").rstrip("\n")
                if line.startswith("event:"):
                    event = line[6:].strip()
                elif line.startswith("data:") and event in (name, "scan-cancelled"):
                    if event != name:
                        raise RuntimeError(f"{event}: {line}")
                    return

        for _ in range(scans):
            req = urllib.request.Request(origin + "/api/invoke/start_scan", data=b"{}",
                                         headers={**auth, "Content-Type": "application/json"})
            answer = json.load(urllib.request.urlopen(req))
            if not answer.get("ok"):
                raise RuntimeError(f"start_scan: {answer}")
            wait_for("scan-finished")
            time.sleep(0.5)  # the index is freed on its own thread after the result
            print(rss_kib(server.pid), flush=True)
    finally:
        server.send_signal(signal.SIGTERM)
        server.wait()


if __name__ == "__main__":
    main()
