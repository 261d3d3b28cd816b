"""Pieces of a signing road on one machine: a test CA, the HTTPS stand-in orchestrator, a
SoftHSM2 token behind the stand-in token module, an X server and the client itself.
Every child process dies with the process that started it."""

import base64
import ctypes
import json
import os
import queue
import shutil
import signal
import ssl
import subprocess
import tempfile
import threading
import time
import urllib.parse
import urllib.request

APP_NAME = "Vantorel Vaduru"
SOFTHSM_MODULE = "/usr/lib/softhsm/libsofthsm2.so"
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def _run(args, **kwargs):
    return subprocess.run(args, check=True, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


class CertificateAuthority:
    """A CA made now and a server certificate for 127.0.0.1 and localhost, by the stand-in's
    own certificate script."""

    SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                          "standins", "orchestrator", "make_test_certs.sh")

    def __init__(self, directory):
        _run(["bash", self.SCRIPT, directory])
        self.ca_file = os.path.join(directory, "ca.pem")
        self.cert_file = os.path.join(directory, "server.pem")
        self.key_file = os.path.join(directory, "server-key.pem")


class SoftToken:
    """One initialised SoftHSM2 token with the P-256 signing key labelled "vantorel"."""

    def __init__(self, directory, pin, so_pin="12345678", label="vantorel-demo"):
        self.pin = pin
        self.label = label
        tokens = os.path.join(directory, "tokens")
        os.makedirs(tokens)
        self.conf = os.path.join(directory, "softhsm2.conf")
        with open(self.conf, "w", encoding="ascii") as handle:
            handle.write("directories.tokendir = %s\nobjectstore.backend = file\n" % tokens)
        env = self.environment(os.environ.copy())
        _run(["softhsm2-util", "--init-token", "--free", "--label", label, "--so-pin", so_pin,
              "--pin", pin], env=env)
        _run(["pkcs11-tool", "--module", SOFTHSM_MODULE, "--token-label", label, "--login", "--pin", pin,
              "--keypairgen", "--key-type", "EC:prime256v1", "--label", "vantorel", "--id", "01"], env=env)
        der = os.path.join(directory, "public.der")
        _run(["pkcs11-tool", "--module", SOFTHSM_MODULE, "--token-label", label, "--read-object",
              "--type", "pubkey", "--label", "vantorel", "-o", der], env=env)
        self.public_key_file = os.path.join(directory, "public.pem")
        _run(["openssl", "pkey", "-pubin", "-inform", "DER", "-in", der, "-out", self.public_key_file])

    def environment(self, env):
        env["SOFTHSM2_CONF"] = self.conf
        return env

    def public_key_pem(self):
        with open(self.public_key_file, encoding="ascii") as handle:
            return handle.read()


class Orchestrator:
    """The HTTPS stand-in of the orchestrator on a free loopback port."""

    def __init__(self, script, authority, extra_args=(), quiet=False):
        self.authority = authority
        self.process = subprocess.Popen(
            ["/usr/bin/python3", script, "--cert", authority.cert_file, "--key", authority.key_file,
             *extra_args],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL if quiet else None, text=True,
            preexec_fn=_die_with_parent)
        self.launch_url = None
        for line in self.process.stdout:
            line = line.strip()
            if line.startswith("vantorel-signer:"):
                self.launch_url = line
            if line.startswith("LISTENING "):
                self.port = int(line.split()[1])
                break
        else:
            raise AssertionError("the stand-in orchestrator did not start")
        self.base_url = "https://127.0.0.1:%d" % self.port
        self._context = ssl.create_default_context(cafile=authority.ca_file)

    def call(self, method, path, payload=None):
        data = None if payload is None else json.dumps(payload).encode()
        request = urllib.request.Request(self.base_url + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, context=self._context, timeout=10) as answer:
            body = answer.read()
        return json.loads(body) if body else None

    def create_session(self, verify_key_pem, ready_after):
        return self.call("POST", "/__standin/sessions",
                         {"verify_key_pem": verify_key_pem, "ready_after": ready_after})

    def script(self, method, path, responses):
        self.call("POST", "/__standin/script", {"method": method, "path": path, "responses": responses})

    def requests(self):
        return self.call("GET", "/__standin/requests")

    def state(self):
        return self.call("GET", "/__standin/state")

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class XServer:
    """Xvfb on a display number it chooses itself, so parallel runs never collide."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-noreset",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise AssertionError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait()


class MapWatcher:
    """The moments the X server maps top-level windows, from its own MapNotify events (no
    polling): one connection reads the events on a thread, a second one reads window names."""

    def __init__(self, display_name):
        from Xlib import X, display
        self._mapped = X.MapNotify
        self._events_connection = display.Display(display_name)
        self._names_connection = display.Display(display_name)
        root = self._events_connection.screen().root
        root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self._events_connection.sync()
        self._maps = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        from Xlib import error
        try:
            while True:
                event = self._events_connection.next_event()
                if event.type == self._mapped:
                    self._maps.put((time.monotonic(), event.window.id))
        except error.ConnectionClosedError:
            pass  # the X server has stopped

    def _name(self, window_id):
        from Xlib import error
        try:
            window = self._names_connection.create_resource_object("window", window_id)
            return window.get_wm_name()
        except error.XError:
            return None  # gone already

    def next_mapped(self, title, timeout=20):
        """(time of the MapNotify, window id) of the next window with this title to be mapped."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                mapped_at, window_id = self._maps.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise AssertionError("timed out waiting for window " + title + " to be mapped")
            if self._name(window_id) == title:
                return mapped_at, window_id

    def discard_earlier(self):
        while not self._maps.empty():
            self._maps.get_nowait()


class Client:
    """The signing client, started with a launch URL in a home directory of its own."""

    def __init__(self, executable, home, display, env_extra, server_url=None):
        self.executable = executable
        self.home = home
        self.env = os.environ.copy()
        self.env.update(env_extra)
        self.env.update({"HOME": home, "DISPLAY": display, "NO_AT_BRIDGE": "1", "GDK_BACKEND": "x11"})
        # A runtime directory per home, removed with the workspace: clients of one home share
        # it and so are one instance.
        self.env["XDG_RUNTIME_DIR"] = os.path.join(home, "run")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.process = None
        if server_url is not None:
            self.store_server_url(server_url)

    def data_directory(self):
        return os.path.join(self.home, "." + APP_NAME)

    def store_server_url(self, url):
        os.makedirs(self.data_directory(), mode=0o700, exist_ok=True)
        with open(os.path.join(self.data_directory(), APP_NAME + ".conf"), "w", encoding="utf-8") as handle:
            handle.write("[Connection]\nServerURL=%s\n" % url)

    def start(self, launch_url=None, umask=None):
        def prepare():
            _die_with_parent()
            if umask is not None:
                os.umask(umask)
        arguments = [self.executable] + ([launch_url] if launch_url else [])
        self.process = subprocess.Popen(arguments, env=self.env, stdin=subprocess.DEVNULL, preexec_fn=prepare)

    def command_line(self):
        """The client's command line as every local user can read it."""
        with open("/proc/%d/cmdline" % self.process.pid, "rb") as handle:
            return handle.read().decode("utf-8", "replace")

    def xdotool(self, *args, timeout=20):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=timeout,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True).stdout

    def find_window(self, title, timeout=20):
        """Id of the visible window whose title is exactly title."""
        def search():
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                                    env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    text=True)
            ids = result.stdout.split()
            return ids[-1] if ids else None
        return wait_for(search, timeout, "window " + title)

    def type_into(self, title, text):
        window = self.find_window(title)
        self.xdotool("windowfocus", "--sync", window)
        if text:
            self.xdotool("type", "--delay", "20", "--window", window, text)
        self.press_return_in(window)
        return window

    def press_return(self, title):
        self.press_return_in(self.find_window(title))

    def press_return_in(self, window):
        """Return pressed and released as a keyboard does it (XTest), in the window that has the
        focus: a dialog that closes on the press must not take the release with it, or the
        toolkit waits for that release and ignores the next Return."""
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", "Return")

    def window_gone(self, window):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ".*"], env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        return window not in result.stdout.split()

    def close_window(self, title):
        """A real close, as a window manager sends it (WM_DELETE_WINDOW), sent once."""
        window = self.find_window(title)
        self._send_delete(window)
        wait_for(lambda: self.window_gone(window), 20, "window " + title + " to close")

    def _send_delete(self, window_id):
        from Xlib import X, display, protocol
        connection = display.Display(self.env["DISPLAY"])
        try:
            window = connection.create_resource_object("window", int(window_id))
            protocols = connection.intern_atom("WM_PROTOCOLS")
            delete = connection.intern_atom("WM_DELETE_WINDOW")
            message = protocol.event.ClientMessage(window=window, client_type=protocols,
                                                   data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(message, event_mask=X.NoEventMask)
            # A round trip, not a flush: a connection closed right after its last request
            # loses that request now and then under load, and the close never arrives.
            connection.sync()
        finally:
            connection.close()

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def log_text(self):
        text = ""
        for name in sorted(os.listdir(self.data_directory())):
            if name.startswith("vantorel-signer-") and name.endswith(".log"):
                with open(os.path.join(self.data_directory(), name), encoding="utf-8") as handle:
                    text += handle.read()
        return text

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def launch_url_with_api(launch_url, api):
    """The same link with its api parameter replaced."""
    head = launch_url.split("&api=", 1)[0]
    return head + "&api=" + urllib.parse.quote(api, safe="")


def verify_signature(public_key_file, digest, der_signature, directory):
    hash_file = os.path.join(directory, "check.hash")
    signature_file = os.path.join(directory, "check.sig")
    with open(hash_file, "wb") as handle:
        handle.write(digest)
    with open(signature_file, "wb") as handle:
        handle.write(der_signature)
    result = subprocess.run(["openssl", "pkeyutl", "-verify", "-pubin", "-inkey", public_key_file,
                             "-in", hash_file, "-sigfile", signature_file],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return result.returncode == 0


def decode_body(record):
    return base64.b64decode(record.get("body_base64", ""))


def header(record, name):
    for key, value in record["headers"]:
        if key.lower() == name.lower():
            return value
    return None


class Workspace:
    """A temporary directory removed at the end."""

    def __init__(self, prefix):
        self.path = tempfile.mkdtemp(prefix=prefix)

    def sub(self, name):
        path = os.path.join(self.path, name)
        os.makedirs(path, exist_ok=True)
        return path

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)
