#!/usr/bin/python3
"""End-to-end signing road with no person: the client under Xvfb against the HTTPS stand-in
orchestrator and a SoftHSM2 token behind the stand-in token module; the PIN is typed with
xdotool. Usage: e2e_test.py SCENARIO --client EXE --standin SCRIPT --vokt LIB --artifacts DIR"""

import argparse
import base64
import json
import os
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import signingroad as road  # noqa: E402

PIN = "271828"
WRONG_PIN = "999999"
JSON_HEADERS = [["Content-Type", "application/json"]]
SESSIONS = "/api/v1/signature-sessions/"


class Road:
    def __init__(self, options):
        self.options = options
        self.workspace = road.Workspace("vantorel-e2e-")
        self.authority = road.CertificateAuthority(self.workspace.sub("ca"))
        self.token = road.SoftToken(self.workspace.sub("token"), PIN)
        self.orchestrator = road.Orchestrator(options.standin, self.authority)
        self.xserver = road.XServer()
        env = self.token.environment({"SSL_CERT_FILE": self.authority.ca_file, "VOKT_LIBRARY": options.vokt})
        self.client = road.Client(options.client, self.workspace.sub("home"), self.xserver.display, env,
                                  server_url=self.orchestrator.base_url)
        self.session = self.orchestrator.create_session(self.token.public_key_pem(), 2)

    def close(self):
        self.client.stop()
        self.orchestrator.stop()
        self.xserver.stop()
        self.workspace.remove()

    def session_state(self):
        for session in self.orchestrator.state()["sessions"]:
            if session["token"] == self.session["token"]:
                return session
        raise AssertionError("session not found on the stand-in")

    def wait_for_verdict(self):
        return road.wait_for(lambda: self.session_state()["verdict"] not in ("none", None, ""), 30,
                             "the uploaded signature")

    def road_requests(self):
        return [r for r in self.orchestrator.requests() if r["target"].startswith("/api/")]


def path_of(record):
    return record["target"].split("?", 1)[0]


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def check_signing_requests(run, requests):
    token = run.session["token"]
    bearer = "Bearer " + run.session["jwt"]
    steps = [(r["method"], path_of(r)) for r in requests]
    update, accept = requests[0], requests[1]
    check(steps[0] == ("GET", "/api/update"), "first request is the update check: %s" % steps)
    check(update["target"] == "/api/update?appId=vaduru&version=1.4.1", update["target"])
    check(road.header(update, "Authorization") is None, "the first update check carries no bearer")
    check(steps[1] == ("POST", SESSIONS + token + "/accept"), "then the acceptance: %s" % steps)
    check(road.header(accept, "Content-Length") == "0", "acceptance has no body")
    ready = SESSIONS + token + "/ready-for-signing"
    polls = [i for i, step in enumerate(steps) if step == ("GET", ready)]
    check(len(polls) == 3 and polls == [2, 3, 4], "three readiness requests in a row: %s" % steps)
    check(steps[5:] == [("GET", SESSIONS + token + "/download-document"),
                        ("POST", SESSIONS + token + "/upload-signature")],
          "then the hash download and the upload: %s" % steps)
    for record in requests:
        check(road.header(record, "User-Agent") == "Vantorel Enroller", "User-Agent of %s" % record["target"])
        check(road.header(record, "Accept") == "application/json", "Accept of %s" % record["target"])
        if record is not update:
            check(road.header(record, "Authorization") == bearer, "bearer of %s" % record["target"])
    upload = requests[-1]
    check("application/json" in (road.header(upload, "Content-Type") or ""), "upload is JSON")
    return base64.b64decode(json.loads(road.decode_body(upload))["data"])


def check_verified(run, signature):
    state = run.session_state()
    check(state["verdict"] == "verified", "the stand-in verified the signature: %s" % state["verdict"])
    digest = base64.b64decode(state["hash_base64"])
    check(road.verify_signature(run.token.public_key_file, digest, signature, run.workspace.path),
          "the DER signature verifies with the token's public key")
    check(is_p256_der_signature(signature), "a DER SEQUENCE of r and s: %s" % signature.hex())


def is_p256_der_signature(signature):
    """A SEQUENCE of two minimal positive INTEGERs of at most 32 value bytes each.

    Its length varies: 72 bytes at most, fewer when r or s starts with zero bits.
    """
    if len(signature) < 2 or signature[0] != 0x30 or signature[1] != len(signature) - 2:
        return False
    rest = signature[2:]
    for _ in range(2):
        if len(rest) < 3 or rest[0] != 0x02 or not 1 <= rest[1] <= 33 or len(rest) < 2 + rest[1]:
            return False
        value = rest[2:2 + rest[1]]
        if value[0] & 0x80 or (len(value) > 1 and value[0] == 0 and not value[1] & 0x80):
            return False
        if len(value) == 33 and value[0] != 0:
            return False
        rest = rest[2 + rest[1]:]
    return not rest


def scenario_sign(run):
    # A data directory that an earlier version left open, and the most open umask there is.
    os.chmod(run.client.data_directory(), 0o755)
    run.client.start(run.session["launch_url"], umask=0)
    run.client.type_into("PIN required", PIN)
    check(run.session["jwt"] not in run.client.command_line(), "no JWT on the running client's command line")
    run.wait_for_verdict()
    signature = check_signing_requests(run, run.road_requests())
    check_verified(run, signature)
    # "Done." is appended once the upload has returned; give the pane a moment to paint.
    time.sleep(1.0)
    run.client.screenshot(os.path.join(run.options.artifacts, "e2e-done.png"))
    run.client.close_window("Vantorel Vaduru")
    check(run.client.process.wait(timeout=20) == 0, "closing the window ends the client")
    log = run.client.log_text()
    check("Vantorel Vaduru V1.4 starting..." in log.splitlines()[0], "first log line")
    check(PIN not in log and run.session["jwt"] not in log, "neither PIN nor JWT in the log")
    check(stat.S_IMODE(os.stat(run.client.data_directory()).st_mode) == 0o700, "data directory is the user's alone")
    for name in os.listdir(run.client.data_directory()):
        if name.endswith(".log"):
            mode = stat.S_IMODE(os.stat(os.path.join(run.client.data_directory(), name)).st_mode)
            check(mode == 0o600, "log file %s is the user's alone: %o" % (name, mode))


def scenario_wrong_pin(run):
    run.client.start(run.session["launch_url"])
    run.client.type_into("PIN required", WRONG_PIN)
    run.client.press_return("Error")          # "Vokt Login failed."
    run.client.press_return("Retry")          # Yes: ask again
    run.client.type_into("PIN required", PIN)
    run.wait_for_verdict()
    signature = check_signing_requests(run, run.road_requests())
    check_verified(run, signature)


def scenario_update_required(run):
    run.orchestrator.script("GET", "/api/update", [
        {"status": 200, "headers": JSON_HEADERS,
         "body": json.dumps({"url": "https://downloads.vantorel.example/vaduru", "required": True})}])
    run.client.start(run.session["launch_url"])
    road.wait_for(lambda: run.road_requests(), 20, "the update check")
    time.sleep(1.5)
    steps = [(r["method"], path_of(r)) for r in run.road_requests()]
    check(steps == [("GET", "/api/update")], "nothing after the update check: %s" % steps)


def scenario_unauthorized(run):
    token = run.session["token"]
    run.orchestrator.script("POST", SESSIONS + token + "/accept", [
        {"status": 401, "reason": "Unauthorized", "headers": JSON_HEADERS, "body": "{}"}])
    run.client.start(run.session["launch_url"])
    run.client.press_return("Error")          # "Failed to accept document for signing: ..."
    steps = [(r["method"], path_of(r)) for r in run.road_requests()]
    check(steps == [("GET", "/api/update"), ("POST", SESSIONS + token + "/accept")],
          "no polling after a refused acceptance: %s" % steps)
    check(not run.session_state()["accepted"], "session not accepted")


def scenario_foreign_api(run):
    foreign = road.Orchestrator(run.options.standin, run.authority)
    try:
        link = road.launch_url_with_api(run.session["launch_url"], foreign.base_url)
        run.client.start(link)
        # The refusal happens in the handler of the link itself: no worker, no request, ever.
        road.wait_for(lambda: os.path.isdir(run.client.data_directory()) and
                      "Link refused: it names the server 127.0.0.1" in run.client.log_text(), 20, "the refusal")
        check(foreign.requests() == [], "nothing is sent to the host named by the link")
        check(run.road_requests() == [], "the link was refused before any request")
    finally:
        foreign.stop()


def scenario_second_start(run):
    run.client.start(run.session["launch_url"])
    run.client.type_into("PIN required", PIN)
    run.wait_for_verdict()
    first = run.client.process
    run.session = run.orchestrator.create_session(run.token.public_key_pem(), 0)
    second = road.Client(run.options.client, run.client.home, run.xserver.display, run.client.env)
    second.start(run.session["launch_url"])
    check(second.process.wait(timeout=30) == 0, "the second start reports that the running client took the link")
    # The running client takes over the link: the PIN dialog comes from the first process.
    run.client.type_into("PIN required", PIN)
    run.wait_for_verdict()
    check(run.session_state()["verdict"] == "verified", "the forwarded link was signed")
    check(first.poll() is None, "the first client still runs")
    logs = [n for n in os.listdir(run.client.data_directory()) if n.endswith(".log")]
    check(len(logs) == 1, "a forwarding start writes no log file of its own: %s" % logs)


def scenario_busy_second_start(run):
    """A link opened while the running client uploads (its GUI thread waits for the service) is
    started nowhere: the later start ends at once with a failure, and the running client says so
    once its thread is free."""
    token = run.session["token"]
    run.orchestrator.script("POST", SESSIONS + token + "/upload-signature", [
        {"status": 200, "headers": JSON_HEADERS, "body": "{}", "delay_ms": 15000}])
    run.client.start(run.session["launch_url"])
    run.client.type_into("PIN required", PIN)
    road.wait_for(lambda: any(path_of(r).endswith("/upload-signature") for r in run.road_requests()), 30,
                  "the upload")
    later = run.orchestrator.create_session(run.token.public_key_pem(), 0)
    second = road.Client(run.options.client, run.client.home, run.xserver.display, run.client.env)
    second.start(later["launch_url"])
    # Well within the upload's wait: the answer does not wait for the busy thread.
    status = second.process.wait(timeout=10)
    check(status != 0, "the later start reports that its link was not started: %d" % status)
    road.wait_for(lambda: "A link arrived during a signing run and was not started." in run.client.log_text(), 40,
                  "the running client's notice")
    check(not any(later["token"] in r["target"] for r in run.orchestrator.requests()),
          "nothing of the later link reached the service")
    logs = [n for n in os.listdir(run.client.data_directory()) if n.endswith(".log")]
    check(len(logs) == 1, "no second client ran: %s" % logs)


def scenario_installed(run):
    """The install as a user gets it: the program installed into a prefix of its own, its desktop
    entry there the handler of the link scheme, and the road run from the link through xdg-open."""
    prefix = run.workspace.sub("prefix")
    subprocess.run([run.options.cmake, "--install", run.options.install_from, "--prefix", prefix], check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    installed = os.path.join(prefix, "bin", "vantorel-signer")
    env = dict(run.client.env)
    # A desktop with nothing of its own: xdg-open and xdg-mime take their generic, XDG way.
    for variable in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION",
                     "XDG_CONFIG_DIRS", "BROWSER"):
        env.pop(variable, None)
    env.update({"PATH": os.path.join(prefix, "bin") + os.pathsep + env.get("PATH", "/usr/bin:/bin"),
                "XDG_DATA_DIRS": os.path.join(prefix, "share") + os.pathsep + "/usr/share",
                "XDG_DATA_HOME": run.workspace.sub("data"),
                "XDG_CONFIG_HOME": run.workspace.sub("config")})
    handler = subprocess.run(["xdg-mime", "query", "default", "x-scheme-handler/vantorel-signer"], env=env,
                             check=True, stdout=subprocess.PIPE, text=True).stdout.strip()
    check(handler == "vantorel-signer.desktop", "the installed entry handles the scheme: %r" % handler)

    opener = subprocess.Popen(["xdg-open", run.session["launch_url"]], env=env, stdin=subprocess.DEVNULL)
    try:
        # Asked while the dialog is open: Return closes it at once.
        pid = run.client.xdotool("getwindowpid", run.client.find_window("PIN required")).strip()
        check(os.path.realpath("/proc/%s/exe" % pid) == os.path.realpath(installed),
              "the installed program signs: %s" % os.path.realpath("/proc/%s/exe" % pid))
        run.client.type_into("PIN required", PIN)
        run.wait_for_verdict()
        signature = check_signing_requests(run, run.road_requests())
        check_verified(run, signature)
        run.client.close_window("Vantorel Vaduru")
        check(opener.wait(timeout=20) == 0, "xdg-open ends with the client")
    finally:
        if opener.poll() is None:
            opener.kill()
            opener.wait()


SCENARIOS = {
    "second_start": scenario_second_start,
    "busy_second_start": scenario_busy_second_start,
    "sign": scenario_sign,
    "wrong_pin": scenario_wrong_pin,
    "update_required": scenario_update_required,
    "unauthorized": scenario_unauthorized,
    "foreign_api": scenario_foreign_api,
    "installed": scenario_installed,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--client", required=True)
    parser.add_argument("--standin", required=True)
    parser.add_argument("--vokt", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--install-from", help="build folder that the installed scenario installs from")
    parser.add_argument("--cmake", default="cmake")
    options = parser.parse_args()
    run = Road(options)
    try:
        SCENARIOS[options.scenario](run)
    except Exception:
        run.client.screenshot(os.path.join(options.artifacts, "e2e-%s-failure.png" % options.scenario))
        try:
            print("client log:\n" + run.client.log_text(), file=sys.stderr)
        except OSError as error:
            print("no client log: %s" % error, file=sys.stderr)
        raise
    finally:
        run.close()
    print("PASS", options.scenario)


if __name__ == "__main__":
    main()
