#!/usr/bin/env python3
"""Measures the clients (run by scripts/measure.sh) and prints per client:

- the CPU of its Wine process (% of one core) and the received video frame
  rate (mean and minimum of the statistics window's "Video Fps") over a
  direct loopback call between alice and bob: testing/calls/measure-call;
- the sign-in time: milliseconds from the client's start to the server's
  logon reply to that user, median of several starts (each client in a Wine
  session of its own that stays from start to start, as a user's prefix
  does).

It writes the figures with the machine to OUT/measure.json.

  measure.py --build BUILD_DIR --out DIR [--seconds 60] [--starts 5]
"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import time

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "testing", "calls"))
import lmcalls  # noqa: E402

MEASURE_CALL = os.path.join(ROOT, "testing", "calls", "measure-call")
LOGON_REPLY = 24


def measure_call(build, seconds, path):
    """Runs measure-call; its figures."""
    process = subprocess.Popen([sys.executable, MEASURE_CALL, "--build", build, "--seconds", str(seconds),
                                "--json", path], stdin=subprocess.DEVNULL)
    try:
        if process.wait() != 0:
            raise lmcalls.HarnessError("measure-call failed with %d" % process.returncode)
    finally:
        if process.poll() is None:
            process.terminate()
            process.wait()
    with open(path) as f:
        return json.load(f)


def sign_in_times(client, server, starts):
    """Milliseconds from each start of the client to the server's logon reply."""
    times = []
    for _ in range(starts):
        server.command("clear")
        if client.agent:
            client.agent.quit()
        client.start()  # the agent first, then the program
        begin = time.monotonic()
        reply = server.command("wait type=%d dir=out user=%d timeout=60000" % (LOGON_REPLY, client.user_id))
        if not reply.startswith("ok"):
            raise lmcalls.HarnessError("%s was not signed in: %s" % (client.name, reply))
        times.append(round((time.monotonic() - begin) * 1000))
        client.main_window()
        code = client.exit()
        if code != 0:
            raise lmcalls.HarnessError("%s's client ended with %d" % (client.name, code))
    return times


def measure_sign_in(build, starts):
    ports = lmcalls.hold_call_ports()  # noqa: F841 (the clients listen on the call ports)
    server = lmcalls.TestServer(os.path.join(build, "host", "bin", "lm_test_server"))
    results = {}
    try:
        for make in (lmcalls.alice, lmcalls.bob):
            client = make(build, server.port)
            try:
                runs = sign_in_times(client, server, starts)
            finally:
                client.stop()
            results[client.name] = {"median_ms": statistics.median(runs), "runs_ms": runs}
    finally:
        server.stop()
        ports.close()
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the win64 build folder")
    parser.add_argument("--out", required=True, help="the folder of measure.json")
    parser.add_argument("--seconds", type=int, default=60, help="the call's measured time")
    parser.add_argument("--starts", type=int, default=5, help="the starts of each client timed")
    args = parser.parse_args()
    # A termination still stops the clients, measure-call and the server.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    build = os.path.realpath(args.build)
    os.makedirs(args.out, exist_ok=True)
    try:
        figures = measure_call(build, args.seconds, os.path.join(args.out, "call.json"))
        figures["sign_in"] = measure_sign_in(build, args.starts)
    except lmcalls.HarnessError as e:
        print("measure: " + str(e), file=sys.stderr)
        return 1
    figures["sign_in_starts"] = args.starts
    path = os.path.join(args.out, "measure.json")
    with open(path, "w") as f:
        json.dump(figures, f, indent=2)

    print()
    print("Summary (%s, %d cores):" % (figures["machine"]["cpu"], figures["machine"]["cores"]))
    for name, call in figures["call"].items():
        sign_in = figures["sign_in"][name]
        print("  %s: CPU %.1f %% of one core, received video %.1f frames/s mean, %d minimum, "
              "sign-in %d ms (median of %d: %s)" %
              (name, call["cpu_client_percent"], call["video_fps_mean"], call["video_fps_min"],
               sign_in["median_ms"], args.starts, ", ".join(str(t) for t in sign_in["runs_ms"])))
    print("measure: " + path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
