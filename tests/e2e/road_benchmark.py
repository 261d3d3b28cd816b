#!/usr/bin/python3
"""Benchmarks of the signing road (not tests), each run in pairs beside its baseline, so that
the ratios hold on a busy machine:
- the whole road from launch link to uploaded signature, the service ready at once (no poll
  pause) and the scripted PIN typing subtracted, against road_baseline.sh, which sends the same
  five HTTPS requests with curl and signs once with pkcs11-tool through the same token module;
  once with the test CA alone as trust store and once with the system bundle and the test CA;
- start to main window mapped, timed from the X server's MapNotify event, against an empty
  wxWidgets frame.
Usage: road_benchmark.py --client EXE --minimal-frame EXE --standin SCRIPT --vokt LIB [--pairs N]"""

import argparse
import os
import ssl
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import signingroad as road  # noqa: E402

PIN = "314159"
TITLE = "Vantorel Vaduru"
BASELINE_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "road_baseline.sh")


class Bench:
    def __init__(self, options):
        self.options = options
        self.workspace = road.Workspace("vantorel-bench-")
        self.authority = road.CertificateAuthority(self.workspace.sub("ca"))
        self.token = road.SoftToken(self.workspace.sub("token"), PIN)
        self.orchestrator = road.Orchestrator(options.standin, self.authority, quiet=True)
        self.xserver = road.XServer()
        self.maps = road.MapWatcher(self.xserver.display)
        self.runs = 0
        system_bundle = ssl.get_default_verify_paths().openssl_cafile
        self.trust_files = {"the test CA alone": self.authority.ca_file,
                            "the system bundle and the test CA": self.bundle_with_ca(system_bundle)}

    def bundle_with_ca(self, system_bundle):
        path = os.path.join(self.workspace.path, "system-and-test-ca.pem")
        with open(path, "wb") as out:
            for part in (system_bundle, self.authority.ca_file):
                with open(part, "rb") as handle:
                    out.write(handle.read())
        return path

    def close(self):
        self.orchestrator.stop()
        self.xserver.stop()
        self.workspace.remove()

    def client(self, executable, trust_file):
        self.runs += 1
        env = self.token.environment({"SSL_CERT_FILE": trust_file, "VOKT_LIBRARY": self.options.vokt})
        return road.Client(executable, self.workspace.sub("home-%d" % self.runs), self.xserver.display, env,
                           server_url=self.orchestrator.base_url)

    def uploaded_at(self, session):
        def upload():
            for record in self.orchestrator.requests():
                if record["target"].endswith(session["token"] + "/upload-signature"):
                    return record
            return None
        return road.wait_for(upload, 30, "the upload")["received_at"]

    def check_verified(self, session):
        for state in self.orchestrator.state()["sessions"]:
            if state["token"] == session["token"] and state["verdict"] != "verified":
                raise AssertionError("the uploaded signature did not verify: %s" % state["verdict"])

    def client_road(self, trust_file):
        session = self.orchestrator.create_session(self.token.public_key_pem(), 0)
        client = self.client(self.options.client, trust_file)
        self.maps.discard_earlier()
        try:
            started = time.monotonic()
            client.start(session["launch_url"])
            dialog_mapped, window = self.maps.next_mapped("PIN required")
            client.xdotool("windowfocus", "--sync", str(window))
            client.xdotool("type", "--delay", "0", "--window", str(window), PIN)
            client.xdotool("key", "Return")
            pin_entered = time.monotonic()
            uploaded = self.uploaded_at(session)
        finally:
            client.stop()
        self.check_verified(session)
        return (uploaded - started) - (pin_entered - dialog_mapped)

    def script_road(self, trust_file):
        session = self.orchestrator.create_session(self.token.public_key_pem(), 0)
        self.runs += 1
        work = self.workspace.sub("script-%d" % self.runs)
        started = time.monotonic()
        subprocess.run(["bash", BASELINE_SCRIPT, self.orchestrator.base_url, session["token"], session["jwt"],
                        trust_file, self.options.vokt, self.token.label, PIN, work],
                       env=self.token.environment(os.environ.copy()), check=True, stdin=subprocess.DEVNULL)
        uploaded = self.uploaded_at(session)
        self.check_verified(session)
        return uploaded - started

    def start_to_map(self, executable):
        client = self.client(executable, self.authority.ca_file)
        self.maps.discard_earlier()
        try:
            started = time.monotonic()
            client.start()
            mapped, _ = self.maps.next_mapped(TITLE)
        finally:
            client.stop()
        return mapped - started


def paired(pairs, subject, baseline):
    """Runs subject and baseline side by side, alternating which goes first, after one run of
    each that is not counted (it fills the caches)."""
    subject()
    baseline()
    subjects, baselines = [], []
    for index in range(pairs):
        if index % 2 == 0:
            subjects.append(subject())
            baselines.append(baseline())
        else:
            baselines.append(baseline())
            subjects.append(subject())
    return subjects, baselines


def report(title, subject_name, subjects, baseline_name, baselines):
    ms = lambda seconds: seconds * 1000  # noqa: E731
    median_ratio = statistics.median(subjects) / statistics.median(baselines)
    print("%s: %.2fx median, %.2fx min (%s median %.0f ms, min %.0f ms; %s median %.0f ms, min %.0f ms; %d pairs)"
          % (title, median_ratio, min(subjects) / min(baselines), subject_name, ms(statistics.median(subjects)),
             ms(min(subjects)), baseline_name, ms(statistics.median(baselines)), ms(min(baselines)), len(subjects)),
          flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--client", required=True)
    parser.add_argument("--minimal-frame", required=True)
    parser.add_argument("--standin", required=True)
    parser.add_argument("--vokt", required=True)
    parser.add_argument("--pairs", type=int, default=10)
    options = parser.parse_args()
    bench = Bench(options)
    try:
        for trust_name, trust_file in bench.trust_files.items():
            clients, scripts = paired(options.pairs, lambda: bench.client_road(trust_file),
                                      lambda: bench.script_road(trust_file))
            report("Whole road, trust store %s" % trust_name, "client", clients, "curl + pkcs11-tool script",
                   scripts)
        clients, frames = paired(options.pairs, lambda: bench.start_to_map(options.client),
                                 lambda: bench.start_to_map(options.minimal_frame))
        report("Start to main window mapped", "client", clients, "empty wx frame", frames)
    finally:
        bench.close()


if __name__ == "__main__":
    main()
