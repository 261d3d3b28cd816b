#!/usr/bin/python3
"""Time from launch URL to uploaded signature on the stand-in, minus the waits that are not
the client's: the time the PIN dialog waited for the scripted typing (the session is ready at
once, so there are no poll pauses). Usage: road_benchmark.py --client EXE --standin SCRIPT
--vokt LIB [--runs N]"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import signingroad as road  # noqa: E402

PIN = "314159"


def one_run(options, authority, token, orchestrator, xserver, workspace, index):
    session = orchestrator.create_session(token.public_key_pem(), 0)
    env = token.environment({"SSL_CERT_FILE": authority.ca_file, "VOKT_LIBRARY": options.vokt})
    client = road.Client(options.client, workspace.sub("home-%d" % index), xserver.display, env,
                         server_url=orchestrator.base_url)
    try:
        started = time.monotonic()
        client.start(session["launch_url"])
        window = client.find_window("PIN required")
        dialog_seen = time.monotonic()
        client.xdotool("windowfocus", "--sync", window)
        client.xdotool("type", "--delay", "0", "--window", window, PIN)
        client.xdotool("key", "--window", window, "Return")
        pin_entered = time.monotonic()

        def upload():
            for record in orchestrator.requests():
                if record["target"].endswith(session["token"] + "/upload-signature"):
                    return record
            return None
        uploaded = road.wait_for(upload, 30, "the upload")["received_at"]
        return (uploaded - started) - (pin_entered - dialog_seen)
    finally:
        client.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--client", required=True)
    parser.add_argument("--standin", required=True)
    parser.add_argument("--vokt", required=True)
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    workspace = road.Workspace("vantorel-bench-")
    authority = road.CertificateAuthority(workspace.sub("ca"))
    token = road.SoftToken(workspace.sub("token"), PIN)
    orchestrator = road.Orchestrator(options.standin, authority)
    xserver = road.XServer()
    try:
        times = [one_run(options, authority, token, orchestrator, xserver, workspace, i) for i in range(options.runs)]
    finally:
        orchestrator.stop()
        xserver.stop()
        workspace.remove()
    print("Launch URL to uploaded signature, minus the scripted PIN typing, median of %d runs: %.0f ms"
          " (client start-up included; min %.0f ms, max %.0f ms)"
          % (len(times), statistics.median(times) * 1000, min(times) * 1000, max(times) * 1000))


if __name__ == "__main__":
    main()
