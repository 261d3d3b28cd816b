#!/usr/bin/python3
"""Local HTTPS stand-in of the signing orchestrator, for tests and the demo.

Usage:
  orchestrator_standin.py --cert FILE --key FILE [--port N] [--ready-after N]
                          [--verify-key PUBKEY.pem] [--demo] [--verbose]

  --cert, --key    server certificate chain and private key (PEM), made for 127.0.0.1/localhost
  --port           port on 127.0.0.1 (default 0: a free port chosen by the system)
  --ready-after    how many readiness requests of a session answer 404 before it is ready
                   (default 0; 3 with --demo)
  --verify-key     public key (PEM or DER SubjectPublicKeyInfo) that uploaded signatures are
                   verified against, for every session that was not given a key of its own
  --demo           create one signature session at start and print its launch URL
  --verbose        log every request on stderr

Standard output: with --demo first the launch URL on a line of its own
("vantorel-signer://sign?token=...&jwt=...&api=..."), then always exactly one line
"LISTENING <port>" once the server accepts connections. With --demo the events of the run
(acceptance, readiness, hash, "Signature verified" / "Signature INVALID") follow on standard
output; otherwise only the signature verdicts go to standard error (all events with
--verbose).

The process ends when its standard input reaches end of file (the parent went away), on
SIGTERM and on SIGINT. Keep standard input open for as long as the server should run.

Control interface on the same server (never recorded), all JSON:
  POST /__standin/script    {"method": "GET", "path": "/api/v1/...", "responses": [R, ...]}
        R = {"status": 200, "reason": "OK", "headers": [["Content-Type", "application/json"]],
             "body": "text" | "body_base64": "...", "delay_ms": 0, "drop": false,
             "stream_bytes": 0, "chunked": false, "piece_bytes": 65536, "piece_pause_ms": 0}
        Requests whose method and raw path (without query) match take the responses in
        order; the last one stays and answers every later match. "drop" closes the
        connection without an answer. "stream_bytes" > 0 sends that many filler bytes as the
        body instead (declared in Content-Length, or chunked with "chunked"), in pieces until
        the client stops reading; the state reports how far each such answer got. Its pieces
        are "piece_bytes" long, each sent "piece_pause_ms" after the one before (a trickle).
        A new script for the same method and path replaces the old one.
  GET  /__standin/requests  [{"received_at", "method", "target", "headers": [[name, value], ...],
                              "body_base64"}, ...] in arrival order, exactly as received;
                             "received_at": seconds on the server's monotonic clock
  POST /__standin/reset     forget scripts and recorded requests
  POST /__standin/sessions  {"verify_key_pem": "...", "ready_after": 3} (both optional)
        -> {"token", "jwt", "launch_url"}: a signature session whose calls need the bearer JWT
  GET  /__standin/state     {"last_verdict": "none" | "verified" | "invalid" | "unverified",
                             "sessions": [{"token", "accepted", "ready_requests",
                                           "ready_after", "hash_base64", "verdict",
                                           "signature_base64"}, ...],
                             "last_login": {"email", "verdict": "verified" | "refused",
                                            "reason"} or null,
                             "streams": [{"target", "total", "sent", "complete"}, ...]}
                             ("streams": one entry per streamed answer once it has ended)
  POST /__standin/fido-users {"email": "...", "credential_id": "<base64url>",
                              "public_key_pem": "...", "uv": true | false | null}
        A user who logs in with that FIDO2 credential (ES256 public key). "uv" is sent in the
        login parameters as given (null: left out); true also requires the UV flag.

Without a script the service's own behaviour answers: the update check (no update), the
login parameters (400 for an address without a FIDO2 user) and the login, which verifies
the assertion as a relying party does: the challenge it issued last for that user, once;
type "webauthn.get"; the origin and relying-party id of the address the client used (its
Host header); the user-present flag; the signature over authenticatorData ||
SHA-256(clientDataJSON) with the credential's key (401 when any check fails),
signature-session creation and lookup, acceptance, readiness
(404 until ready), the document hash (32 random bytes per session, Base64) and the
signature upload (verified when a key is known; 400 when the signature does not verify),
and the users and their signing certificates (user_directory.py: several pages of users,
CSR parameters, certificates issued from uploaded CSRs).
A token nobody created becomes a session without bearer check when first named, except
with --demo, where only created sessions exist. Unknown routes answer 404.
"""

import argparse
import base64
import binascii
import hashlib
import hmac
import http
import json
import os
import secrets
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.parse

from user_directory import BearerCheck, UserDirectory

MAX_HEADER_BYTES = 64 * 1024
MAX_BODY_BYTES = 16 * 1024 * 1024
CONTROL_PREFIX = "/__standin/"
STREAM_PIECE_BYTES = 64 * 1024
SESSIONS_PATH = "/api/v1/signature-sessions"
JSON_TYPE = "application/json"
B64URL_ALPHABET = frozenset("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_")


class BadRequest(Exception):
    """The peer sent something that is not an HTTP/1.1 request we can read."""


class ConnectionClosed(Exception):
    """The peer closed the connection between requests."""


class Response:
    def __init__(self, status, body=b"", headers=None, reason=None, delay_ms=0, drop=False,
                 stream_bytes=0, chunked=False, piece_bytes=STREAM_PIECE_BYTES, piece_pause_ms=0):
        self.status = status
        self.reason = reason if reason else reason_phrase(status)
        self.headers = list(headers or [])
        self.body = body
        self.delay_ms = delay_ms
        self.drop = drop
        self.stream_bytes = stream_bytes
        self.chunked = chunked
        self.piece_bytes = piece_bytes
        self.piece_pause_ms = piece_pause_ms


def reason_phrase(status):
    try:
        return http.HTTPStatus(status).phrase
    except ValueError:
        return "Unknown"


def json_response(status, value, extra_headers=()):
    body = json.dumps(value).encode()
    return Response(status, body, [("Content-Type", JSON_TYPE)] + list(extra_headers))


def error_response(status, path, message=""):
    return json_response(status, {
        "timestamp": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime()),
        "status": status,
        "error": reason_phrase(status),
        "message": message,
        "path": path,
    })


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def b64url_decode(text):
    """Strict unpadded base64url: anything else is a ValueError."""
    if not text or len(text) % 4 == 1 or any(c not in B64URL_ALPHABET for c in text):
        raise ValueError("not unpadded base64url")
    data = base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))
    if b64url(data) != text:
        raise ValueError("not canonical base64url")
    return data


def relying_party(headers):
    """The relying-party id and origin of the address the client used: its Host header."""
    host = header_value(headers, "Host") or "127.0.0.1"
    name = host.partition("]")[0] + "]" if host.startswith("[") else host.rpartition(":")[0] or host
    return name, "https://" + host


class FidoUser:
    def __init__(self, email, credential_id, key_file, uv):
        self.email = email
        self.credential_id = credential_id
        self.key_file = key_file
        self.uv = uv
        self.challenge = None


def make_jwt(subject, session_token, secret):
    header = b64url(json.dumps({"alg": "HS256", "typ": "JWT"}, separators=(",", ":")).encode())
    payload = b64url(json.dumps({"sub": subject, "sid": session_token,
                                 "iat": int(time.time())}, separators=(",", ":")).encode())
    signing_input = (header + "." + payload).encode()
    signature = b64url(hmac.new(secret, signing_input, hashlib.sha256).digest())
    return header + "." + payload + "." + signature


class Session:
    def __init__(self, token, jwt, ready_after, verify_key_file):
        self.token = token
        self.jwt = jwt
        self.ready_after = ready_after
        self.verify_key_file = verify_key_file
        self.hash = secrets.token_bytes(32)
        self.accepted = False
        self.ready_requests = 0
        self.verdict = "none"
        self.signature = b""

    def is_ready(self):
        return self.ready_requests > self.ready_after

    def state(self):
        return {
            "token": self.token,
            "accepted": self.accepted,
            "ready_requests": self.ready_requests,
            "ready_after": self.ready_after,
            "hash_base64": base64.b64encode(self.hash).decode(),
            "verdict": self.verdict,
            "signature_base64": base64.b64encode(self.signature).decode(),
        }


class Reporter:
    """Event lines for the person running the demo, or for the test log."""

    def __init__(self, demo, verbose):
        self.stream = sys.stdout if demo else sys.stderr
        self.demo = demo
        self.verbose = verbose
        self.lock = threading.Lock()

    def event(self, text, always=False):
        if always or self.demo or self.verbose:
            with self.lock:
                print(text, file=self.stream, flush=True)

    def request(self, method, target, status):
        if self.verbose:
            with self.lock:
                print("%s %s -> %d" % (method, target, status), file=sys.stderr, flush=True)


class SignatureVerifier:
    """Checks a DER ECDSA signature over a 32-byte hash with the openssl command."""

    def __init__(self, work_dir):
        self.work_dir = work_dir
        self.counter = 0
        self.lock = threading.Lock()

    def store_key(self, pem_text):
        with self.lock:
            self.counter += 1
            path = os.path.join(self.work_dir, "key-%d.pem" % self.counter)
        with open(path, "w", encoding="ascii") as handle:
            handle.write(pem_text)
        return path

    def verify(self, key_file, digest, signature):
        with self.lock:
            self.counter += 1
            stem = os.path.join(self.work_dir, "check-%d" % self.counter)
        hash_file, signature_file = stem + ".hash", stem + ".sig"
        try:
            with open(hash_file, "wb") as handle:
                handle.write(digest)
            with open(signature_file, "wb") as handle:
                handle.write(signature)
            result = subprocess.run(
                ["openssl", "pkeyutl", "-verify", "-pubin", "-inkey", key_file,
                 "-keyform", key_form(key_file), "-in", hash_file, "-sigfile", signature_file],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, check=False)
            return result.returncode == 0
        finally:
            for path in (hash_file, signature_file):
                if os.path.exists(path):
                    os.unlink(path)


def key_form(key_file):
    with open(key_file, "rb") as handle:
        return "PEM" if handle.read(11) == b"-----BEGIN " else "DER"


class Service:
    """Scripts, the request record and the orchestrator's own behaviour."""

    def __init__(self, args, verifier, reporter):
        self.lock = threading.Lock()
        self.scripts = {}
        self.records = []
        self.sessions = {}
        self.last_verdict = "none"
        self.strict_sessions = args.demo
        self.default_ready_after = args.ready_after
        self.default_key_file = args.verify_key
        self.verifier = verifier
        self.reporter = reporter
        self.jwt_secret = secrets.token_bytes(32)
        self.base_url = ""
        self.directory = UserDirectory(verifier.work_dir, BearerCheck(self.jwt_secret, args.demo))
        self.fido_users = {}
        self.last_login = None
        self.streams = []

    # Entry point for every request.
    def handle(self, method, target, headers, body):
        path, _, _ = target.partition("?")
        if path.startswith(CONTROL_PREFIX):
            return self.control(method, path, body)
        received_at = time.monotonic()
        with self.lock:
            self.records.append({
                "received_at": received_at,
                "method": method,
                "target": target,
                "headers": [[name, value] for name, value in headers],
                "body_base64": base64.b64encode(body).decode(),
            })
            scripted = self.next_scripted(method, path)
        if scripted is not None:
            return scripted
        return self.default(method, path, target, headers, body)

    def next_scripted(self, method, path):
        queue = self.scripts.get((method, path))
        if not queue:
            return None
        scripted = queue.pop(0) if len(queue) > 1 else queue[0]
        return response_from_script(scripted)

    # Control interface.
    def control(self, method, path, body):
        if method == "POST" and path == CONTROL_PREFIX + "script":
            request = parse_json_object(body)
            responses = request.get("responses")
            if not isinstance(responses, list) or not responses:
                raise ValueError("'responses' must be a non-empty list")
            for scripted in responses:
                response_from_script(scripted)
            key = (str(request["method"]).upper(), str(request["path"]))
            with self.lock:
                self.scripts[key] = list(responses)
            return Response(204)
        if method == "GET" and path == CONTROL_PREFIX + "requests":
            with self.lock:
                return json_response(200, list(self.records))
        if method == "POST" and path == CONTROL_PREFIX + "reset":
            with self.lock:
                self.scripts.clear()
                self.records.clear()
                self.streams.clear()
            return Response(204)
        if method == "POST" and path == CONTROL_PREFIX + "sessions":
            request = parse_json_object(body) if body else {}
            key_file = None
            if request.get("verify_key_pem"):
                key_file = self.verifier.store_key(str(request["verify_key_pem"]))
            ready_after = int(request.get("ready_after", self.default_ready_after))
            session = self.create_session(ready_after, key_file)
            return json_response(200, {"token": session.token, "jwt": session.jwt,
                                       "launch_url": self.launch_url(session)})
        if method == "GET" and path == CONTROL_PREFIX + "state":
            with self.lock:
                return json_response(200, {
                    "last_verdict": self.last_verdict,
                    "sessions": [s.state() for s in self.sessions.values()],
                    "last_login": self.last_login,
                    "streams": list(self.streams),
                })
        if method == "POST" and path == CONTROL_PREFIX + "fido-users":
            request = parse_json_object(body)
            user = FidoUser(str(request["email"]), b64url_decode(str(request["credential_id"])),
                            self.verifier.store_key(str(request["public_key_pem"])), request.get("uv"))
            with self.lock:
                self.fido_users[user.email] = user
            return Response(204)
        return error_response(404, path, "no such control route")

    # Sessions.
    def create_session(self, ready_after, key_file):
        token = secrets.token_hex(16)
        session = Session(token, make_jwt("demo-user", token, self.jwt_secret),
                          ready_after, key_file or self.default_key_file)
        with self.lock:
            self.sessions[token] = session
        return session

    def launch_url(self, session):
        return "vantorel-signer://sign?token=%s&jwt=%s&api=%s" % (
            session.token, session.jwt, urllib.parse.quote(self.base_url, safe=""))

    def find_session(self, token):
        with self.lock:
            session = self.sessions.get(token)
            if session is None and not self.strict_sessions:
                session = Session(token, None, self.default_ready_after, self.default_key_file)
                self.sessions[token] = session
            return session

    # The orchestrator's own behaviour.
    def default(self, method, path, target, headers, body):
        if path == "/api/update" and method == "GET":
            return json_response(200, {"required": False, "url": ""})
        if path == "/api/v1/login":
            if method == "GET":
                return self.assertion_parameters(target, path, headers)
            if method == "POST":
                return self.login(path, headers, body)
        if path == SESSIONS_PATH and method == "POST":
            return self.create_from_request(path, body)
        if path == SESSIONS_PATH + "/ready-for-location" and method == "GET":
            return json_response(200, {"id": 1, "name": "contract.pdf",
                                       "sessionId": "ready-for-location"})
        if path.startswith(SESSIONS_PATH + "/"):
            return self.session_route(method, path, headers, body)
        answer = self.directory.route(method, path, target, headers, body)
        if answer is not None:
            return response_from_answer(answer, path)
        return error_response(404, path)

    def assertion_parameters(self, target, path, headers):
        query = urllib.parse.parse_qs(target.partition("?")[2], keep_blank_values=True)
        email = query.get("email", [""])[0]
        rp_id, origin = relying_party(headers)
        challenge = b64url(secrets.token_bytes(32))
        with self.lock:
            user = self.fido_users.get(email)
            if user is not None:
                user.challenge = challenge
        if user is None:
            return error_response(400, path, "no user with that e-mail address")
        parameters = {
            "attestation": "none",
            "authenticator": "cross-platform",
            "challenge": challenge,
            "credentials": [b64url(user.credential_id)],
            "origin": origin + "/",
            "rk": False,
            "rpId": rp_id,
            "rpName": "Vantorel",
            "userDisplayName": email.partition("@")[0],
            "userId": b64url(hashlib.sha256(b"user:" + email.encode()).digest()[:16]),
            "userName": email,
        }
        if user.uv is not None:
            parameters["uv"] = bool(user.uv)
        return json_response(200, parameters)

    def login(self, path, headers, body):
        try:
            request = parse_json_object(body)
            keys = ("authenticatorData", "clientDataJSON", "credentialId", "signature")
            if not all(isinstance(request.get(k), str) and request.get(k) for k in keys):
                raise ValueError("the four assertion texts are required")
            authenticator_data, client_data_json, credential_id, signature = (
                b64url_decode(request[k]) for k in keys)
            client_data = json.loads(client_data_json.decode("utf-8"))
            if not isinstance(client_data, dict):
                raise ValueError("clientDataJSON is not a JSON object")
        except (ValueError, UnicodeDecodeError) as error:
            return error_response(400, path, str(error))
        with self.lock:
            user = next((u for u in self.fido_users.values() if u.credential_id == credential_id), None)
            challenge = user.challenge if user is not None else None
            if user is not None:
                user.challenge = None  # one login per challenge
        reason = self.assertion_fault(user, challenge, headers, authenticator_data, client_data,
                                      client_data_json, signature)
        with self.lock:
            self.last_login = {"email": user.email if user else None,
                               "verdict": "refused" if reason else "verified", "reason": reason}
        if reason:
            self.reporter.event("Login REFUSED: %s" % reason, always=True)
            return error_response(401, path, "assertion refused")
        self.reporter.event("Login verified for %s" % user.email, always=True)
        return json_response(200, {
            "authorities": ["ROLE_USER"],
            "email": user.email,
            "name": user.email.partition("@")[0],
            "token": make_jwt(user.email, "", self.jwt_secret),
            "uid": "u-" + hashlib.sha256(user.email.encode()).hexdigest()[:8],
        })

    def assertion_fault(self, user, challenge, headers, authenticator_data, client_data,
                        client_data_json, signature):
        """What is wrong with an assertion, or None when it verifies."""
        if user is None:
            return "unknown credential"
        rp_id, origin = relying_party(headers)
        if client_data.get("type") != "webauthn.get":
            return "client data type"
        if challenge is None or client_data.get("challenge") != challenge:
            return "challenge"
        if client_data.get("origin") != origin:
            return "origin"
        if len(authenticator_data) < 37:
            return "authenticator data too short"
        if authenticator_data[:32] != hashlib.sha256(rp_id.encode()).digest():
            return "relying party"
        flags = authenticator_data[32]
        if not flags & 0x01:
            return "user not present"
        if user.uv and not flags & 0x04:
            return "user not verified"
        signed = hashlib.sha256(authenticator_data + hashlib.sha256(client_data_json).digest()).digest()
        if not self.verifier.verify(user.key_file, signed, signature):
            return "signature"
        return None

    def create_from_request(self, path, body):
        try:
            parse_json_object(body)
        except ValueError as error:
            return error_response(400, path, str(error))
        session = self.create_session(self.default_ready_after, None)
        return json_response(200, {"jwt": session.jwt, "sessionId": session.token})

    def session_route(self, method, path, headers, body):
        rest = path[len(SESSIONS_PATH) + 1:]
        token, _, action = rest.partition("/")
        token = urllib.parse.unquote(token)
        session = self.find_session(token)
        if session is None:
            return error_response(404, path, "no such signature session")
        if session.jwt is not None and header_value(headers, "Authorization") != "Bearer " + session.jwt:
            return error_response(401, path, "bearer token refused")
        if action == "" and method == "GET":
            return json_response(200, session_resource(session))
        if action == "accept" and method == "POST":
            with self.lock:
                session.accepted = True
            self.reporter.event("Session %s accepted" % session.token)
            return Response(200)
        if action == "ready-for-signing" and method == "GET":
            return self.ready_for_signing(session, path)
        if action == "download-document" and method == "GET":
            with self.lock:
                ready = session.is_ready() or session.ready_after == 0
            if not ready:
                return error_response(404, path, "document not ready")
            self.reporter.event("Document hash served")
            return json_response(200, {"data": base64.b64encode(session.hash).decode()})
        if action == "upload-signature" and method == "POST":
            return self.upload_signature(session, path, body)
        return error_response(404, path)

    def ready_for_signing(self, session, path):
        with self.lock:
            waiting_for_acceptance = self.strict_sessions and not session.accepted
            if waiting_for_acceptance:
                ready = False
            else:
                session.ready_requests += 1
                ready = session.is_ready()
            count = session.ready_requests
        if waiting_for_acceptance:
            self.reporter.event("Document not ready yet (session not accepted)")
            return error_response(404, path, "document not ready")
        if not ready:
            self.reporter.event("Document not ready yet (request %d)" % count)
            return error_response(404, path, "document not ready")
        self.reporter.event("Document ready")
        return json_response(200, {"id": 1, "name": "contract.pdf", "sessionId": session.token})

    def upload_signature(self, session, path, body):
        try:
            data = parse_json_object(body).get("data")
            if not isinstance(data, str):
                raise ValueError("'data' must be a Base64 text")
            signature = base64.b64decode(data, validate=True)
        except (ValueError, binascii.Error) as error:
            return error_response(400, path, str(error))
        if session.verify_key_file:
            verdict = "verified" if self.verifier.verify(
                session.verify_key_file, session.hash, signature) else "invalid"
        else:
            verdict = "unverified"
        with self.lock:
            session.signature = signature
            session.verdict = verdict
            self.last_verdict = verdict
        if verdict == "verified":
            self.reporter.event("Signature verified", always=True)
        elif verdict == "invalid":
            self.reporter.event("Signature INVALID", always=True)
            return error_response(400, path, "signature does not verify")
        else:
            self.reporter.event("Signature received (no key to verify it)", always=True)
        return Response(200)


def session_resource(session):
    organisation = {"address1": "1 Demo Street", "address2": "", "city": "Demo City",
                    "country": "EE", "enabled": True, "id": 1, "locality": "",
                    "name": "Demo Organisation", "postalCode": "10111",
                    "registrationNumber": "10000001"}
    uploader = {"downloadedDesktopApplication": True, "email": "demo@vantorel.example",
                "enabled": True, "name": "Demo User", "organisation": organisation,
                "readInstructions": True, "role": {"id": 2, "name": "User", "slug": "user"},
                "signedDocument": False, "telephone": "", "uid": "u-0001"}
    trust = {"id": 1, "name": "Demo trust", "organisation": organisation, "projects": []}
    project = {"folders": [], "id": 1, "name": "Demo project", "trust": trust}
    folder = {"id": 1, "name": "Contracts", "project": project}
    return {
        "completed": session.verdict == "verified",
        "document": {"folder": folder, "name": "contract.pdf", "uid": "d-0001",
                     "uploader": uploader},
        "token": session.token,
        "validated": session.accepted,
    }


def header_value(headers, name):
    for header_name, value in headers:
        if header_name.lower() == name.lower():
            return value
    return None


def parse_json_object(body):
    try:
        value = json.loads(body.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as error:
        raise ValueError("body is not JSON: %s" % error) from None
    if not isinstance(value, dict):
        raise ValueError("body is not a JSON object")
    return value


def response_from_answer(answer, path):
    if answer.status >= 400:
        return error_response(answer.status, path, answer.message)
    if answer.value is None:
        return Response(answer.status)
    return json_response(answer.status, answer.value)


def response_from_script(scripted):
    if "body_base64" in scripted:
        body = base64.b64decode(scripted["body_base64"], validate=True)
    else:
        body = str(scripted.get("body", "")).encode("utf-8")
    headers = [(str(name), str(value)) for name, value in scripted.get("headers", [])]
    return Response(int(scripted.get("status", 200)), body, headers, scripted.get("reason"),
                    int(scripted.get("delay_ms", 0)), bool(scripted.get("drop", False)),
                    int(scripted.get("stream_bytes", 0)), bool(scripted.get("chunked", False)),
                    max(1, int(scripted.get("piece_bytes", STREAM_PIECE_BYTES))),
                    int(scripted.get("piece_pause_ms", 0)))


class Connection:
    """One client connection: reads requests and answers them until either side closes."""

    def __init__(self, tls_socket, service, reporter):
        self.sock = tls_socket
        self.service = service
        self.reporter = reporter
        self.buffer = b""

    def run(self):
        try:
            while self.serve_one():
                pass
        except (ConnectionClosed, OSError):
            pass
        finally:
            close_quietly(self.sock)

    def serve_one(self):
        try:
            method, target, version, headers = self.read_head()
            body = self.read_body(headers)
        except BadRequest as error:
            self.send(error_response(400, "", str(error)), close=True)
            return False
        keep_alive = wants_keep_alive(version, headers)
        try:
            response = self.service.handle(method, target, headers, body)
        except (ValueError, KeyError, TypeError, binascii.Error) as error:
            response = error_response(400, target, str(error))
        except Exception as error:  # a fault of the stand-in itself: answer it, don't hang up
            traceback.print_exc(file=sys.stderr)
            response = error_response(500, target, "stand-in fault: %s" % error)
        self.reporter.request(method, target, response.status)
        if response.delay_ms > 0:
            time.sleep(response.delay_ms / 1000.0)
        if response.drop:
            return False
        if response.stream_bytes > 0:
            self.stream(response, target)
            return False
        self.send(response, close=not keep_alive)
        return keep_alive

    def fill(self):
        chunk = self.sock.recv(65536)
        if not chunk:
            raise ConnectionClosed()
        self.buffer += chunk

    def read_line(self):
        while b"\r\n" not in self.buffer:
            if len(self.buffer) > MAX_HEADER_BYTES:
                raise BadRequest("header line too long")
            self.fill()
        line, _, self.buffer = self.buffer.partition(b"\r\n")
        return line

    def read_exact(self, count):
        while len(self.buffer) < count:
            self.fill()
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def read_head(self):
        while b"\r\n\r\n" not in self.buffer:
            if len(self.buffer) > MAX_HEADER_BYTES:
                raise BadRequest("request head too large")
            self.fill()
        head, _, self.buffer = self.buffer.partition(b"\r\n\r\n")
        lines = [decode_header_text(line) for line in head.split(b"\r\n")]
        parts = lines[0].split(" ")
        if len(parts) != 3 or not parts[2].startswith("HTTP/1."):
            raise BadRequest("malformed request line")
        headers = []
        for line in lines[1:]:
            name, colon, value = line.partition(":")
            if not colon or not name or name != name.strip():
                raise BadRequest("malformed header line")
            headers.append((name, value.strip(" \t")))
        return parts[0], parts[1], parts[2], headers

    def read_body(self, headers):
        encoding = header_value(headers, "Transfer-Encoding")
        if encoding is not None and "chunked" in encoding.lower():
            self.continue_if_expected(headers)
            return self.read_chunked()
        length_text = header_value(headers, "Content-Length")
        if length_text is None:
            return b""
        if not length_text.isdigit() or int(length_text) > MAX_BODY_BYTES:
            raise BadRequest("bad Content-Length")
        length = int(length_text)
        if length:
            self.continue_if_expected(headers)
        return self.read_exact(length)

    def continue_if_expected(self, headers):
        expect = header_value(headers, "Expect")
        if expect is not None and expect.lower() == "100-continue":
            self.sock.sendall(b"HTTP/1.1 100 Continue\r\n\r\n")

    def read_chunked(self):
        body = b""
        while True:
            size_text = self.read_line().split(b";", 1)[0].strip()
            try:
                size = int(size_text, 16)
            except ValueError:
                raise BadRequest("bad chunk size") from None
            if size == 0:
                while self.read_line():
                    pass
                return body
            if len(body) + size > MAX_BODY_BYTES:
                raise BadRequest("body too large")
            body += self.read_exact(size)
            if self.read_exact(2) != b"\r\n":
                raise BadRequest("chunk not followed by CRLF")

    def send(self, response, close):
        lines = ["HTTP/1.1 %d %s" % (response.status, response.reason)]
        lines += ["%s: %s" % (name, value) for name, value in response.headers]
        names = {name.lower() for name, _ in response.headers}
        body_allowed = response.status >= 200 and response.status not in (204, 304)
        if body_allowed and "content-length" not in names:
            lines.append("Content-Length: %d" % len(response.body))
        if close:
            lines.append("Connection: close")
        head = ("\r\n".join(lines) + "\r\n\r\n").encode("utf-8")
        # One write per answer: split writes meet Nagle and delayed ACK on the client side.
        self.sock.sendall(head + (response.body if body_allowed else b""))


    def stream(self, response, target):
        """Sends stream_bytes filler bytes as the body, piece by piece, until the client hangs up;
        records how many went out. The connection closes afterwards."""
        lines = ["HTTP/1.1 %d %s" % (response.status, response.reason)]
        lines += ["%s: %s" % (name, value) for name, value in response.headers]
        if response.chunked:
            lines.append("Transfer-Encoding: chunked")
        else:
            lines.append("Content-Length: %d" % response.stream_bytes)
        lines.append("Connection: close")
        sent = 0
        try:
            self.sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode("utf-8"))
            piece = b"x" * response.piece_bytes
            while sent < response.stream_bytes:
                if sent > 0 and response.piece_pause_ms > 0:
                    time.sleep(response.piece_pause_ms / 1000.0)
                size = min(len(piece), response.stream_bytes - sent)
                data = piece[:size]
                if response.chunked:
                    data = b"%x\r\n" % size + data + b"\r\n"
                self.sock.sendall(data)
                sent += size
            if response.chunked:
                self.sock.sendall(b"0\r\n\r\n")
        except OSError:
            pass
        finally:
            with self.service.lock:
                self.service.streams.append({"target": target, "total": response.stream_bytes,
                                             "sent": sent, "complete": sent == response.stream_bytes})


def decode_header_text(raw):
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("latin-1")


def wants_keep_alive(version, headers):
    connection = (header_value(headers, "Connection") or "").lower()
    if version == "HTTP/1.0":
        return "keep-alive" in connection
    return "close" not in connection


def close_quietly(sock):
    try:
        sock.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    try:
        sock.close()
    except OSError:
        pass


def serve_connection(raw_socket, context, service, reporter):
    raw_socket.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    try:
        tls_socket = context.wrap_socket(raw_socket, server_side=True)
    except (ssl.SSLError, OSError):
        close_quietly(raw_socket)
        return
    Connection(tls_socket, service, reporter).run()


def exit_when_stdin_closes(cleanup):
    def watch():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        except (OSError, ValueError):
            pass
        cleanup()
        os._exit(0)
    threading.Thread(target=watch, daemon=True).start()


def parse_arguments():
    parser = argparse.ArgumentParser(description="HTTPS stand-in of the signing orchestrator")
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--ready-after", type=int, default=None)
    parser.add_argument("--verify-key", default=None)
    parser.add_argument("--demo", action="store_true")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if args.ready_after is None:
        args.ready_after = 3 if args.demo else 0
    if args.verify_key is not None:
        args.verify_key = os.path.abspath(args.verify_key)
        if not os.path.isfile(args.verify_key):
            parser.error("--verify-key: no such file: %s" % args.verify_key)
    return args


def main():
    args = parse_arguments()
    work_dir = tempfile.mkdtemp(prefix="orchestrator-standin-")

    def cleanup():
        shutil.rmtree(work_dir, ignore_errors=True)

    def terminate(_signum, _frame):
        cleanup()
        os._exit(0)

    signal.signal(signal.SIGTERM, terminate)
    signal.signal(signal.SIGINT, terminate)
    exit_when_stdin_closes(cleanup)

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)

    reporter = Reporter(args.demo, args.verbose)
    service = Service(args, SignatureVerifier(work_dir), reporter)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(64)
    port = listener.getsockname()[1]
    service.base_url = "https://127.0.0.1:%d" % port

    if args.demo:
        session = service.create_session(args.ready_after, None)
        print(service.launch_url(session), flush=True)
    print("LISTENING %d" % port, flush=True)

    while True:
        raw_socket, _ = listener.accept()
        threading.Thread(target=serve_connection,
                         args=(raw_socket, context, service, reporter), daemon=True).start()


if __name__ == "__main__":
    main()
