#!/usr/bin/python3
"""The signing road on this machine: a local HTTPS stand-in of the orchestrator, a SoftHSM2
soft token behind the stand-in token module and the client opened with a launch URL.
Usage: demo.py BUILD_DIR"""

import os
import sys
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import signingroad as road  # noqa: E402

DEMO_PIN = "123456"


def relay(orchestrator, verdicts):
    for line in orchestrator.process.stdout:
        print("  [service] " + line.rstrip(), flush=True)
        if line.startswith("Signature "):
            verdicts.append(line.strip())


def main():
    build_dir = os.path.abspath(sys.argv[1])
    workspace = road.Workspace("vantorel-demo-")
    xserver = None
    client = None
    orchestrator = None
    try:
        authority = road.CertificateAuthority(workspace.sub("ca"))
        token = road.SoftToken(workspace.sub("token"), DEMO_PIN)
        orchestrator = road.Orchestrator(os.path.join(ROOT, "standins", "orchestrator", "orchestrator_standin.py"),
                                         authority, ["--demo", "--verify-key", token.public_key_file])
        display = os.environ.get("DISPLAY")
        if not display:
            xserver = road.XServer()
            display = xserver.display
        env = token.environment({"SSL_CERT_FILE": authority.ca_file,
                                 "VOKT_LIBRARY": os.path.join(build_dir, "standins", "vokt-module", "libvokt.so")})
        client = road.Client(os.path.join(build_dir, "bin", "vantorel-signer"), workspace.sub("home"), display, env,
                             server_url=orchestrator.base_url)
        print()
        print("Stand-in orchestrator: " + orchestrator.base_url)
        print("Soft token: SoftHSM2 through the stand-in token module, key \"vantorel\" (EC P-256)")
        print("Demo PIN:   " + DEMO_PIN)
        print("Launch URL: " + orchestrator.launch_url)
        print(flush=True)
        verdicts = []
        threading.Thread(target=relay, args=(orchestrator, verdicts), daemon=True).start()
        client.start(orchestrator.launch_url)
        if xserver is not None:
            print("No display: the client runs on a virtual one and the demo PIN is typed for you.", flush=True)
            client.type_into("PIN required", DEMO_PIN)
        else:
            print("Type the demo PIN into the \"PIN required\" dialog of the client.", flush=True)
        road.wait_for(lambda: verdicts or client.process.poll() is not None, 600, "the signature")
        if not verdicts:
            print("The client ended before a signature arrived.")
            return 1
        print()
        print("The service says: " + verdicts[0])
        if xserver is None and client.process.poll() is None:
            print("Close the client window to end the demo.", flush=True)
            client.process.wait()
        return 0 if verdicts[0] == "Signature verified" else 1
    finally:
        if client is not None:
            client.stop()
        if orchestrator is not None:
            orchestrator.stop()
        if xserver is not None:
            xserver.stop()
        workspace.remove()


if __name__ == "__main__":
    sys.exit(main())
