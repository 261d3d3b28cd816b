"""Users and their signing certificates, as the orchestrator stand-in serves them.

Routes (answers are JSON; failures carry the stand-in's error object):
  GET    /api/v1/users?page=N&sort=KEY     one page of PAGE_SIZE users: {"data", "pageNumber",
                                           "pageSize"}; page 0 when absent; KEY is "uid" (the
                                           default), "email" or "name", optionally with ",asc"
                                           or ",desc"; a page past the end has an empty "data"
  POST   /api/v1/users                     create a user ("email" required) -> 201 and the user
  GET    /api/v1/users/{uid}               the user, 404 when unknown
  PUT    /api/v1/users/{uid}               change the given fields -> the user
  DELETE /api/v1/users/{uid}               remove the user and its certificate -> 204
  POST   /api/v1/users/read-instructions   the signed-in user (SIGNED_IN_UID) has read the
  POST   /api/v1/users/downloaded-desktop-application   instructions / got the application
  GET    /api/v1/user-signature-certificates/params?userId=UID   {"alias", "dn"} for a CSR
  GET    /api/v1/user-signature-certificates                     every certificate
  GET    /api/v1/user-signature-certificates/{userId}            the user's certificate
  POST   /api/v1/user-signature-certificates   {"certificate": CSR PEM, "email" or "userUid"}:
                                           the CSR is verified and signed by the stand-in's
                                           issuing CA -> {"certificate": PEM, "uid"}

Twenty-three users over three pages are there from the start, four of them with a
certificate. Certificates are made with the openssl command, the first time a certificate
route is used, so servers that never need them start as fast as before.
With strict authorisation (the demo) these routes need "Authorization: Bearer <JWT>" with a
JWT that the stand-in issued; otherwise any request is served.
"""

import base64
import binascii
import hashlib
import hmac
import json
import os
import subprocess
import threading
import urllib.parse

USERS_PATH = "/api/v1/users"
CERTIFICATES_PATH = "/api/v1/user-signature-certificates"
PAGE_SIZE = 10
SIGNED_IN_UID = "u-0001"
KEY_ALIAS = "vantorel"
SORT_KEYS = ("uid", "email", "name")
CERTIFICATE_DAYS = "365"

ORGANISATIONS = {
    1: {"address1": "1 Demo Street", "address2": "", "city": "Demo City", "country": "EE",
        "enabled": True, "id": 1, "locality": "", "name": "Demo Organisation",
        "postalCode": "10111", "registrationNumber": "10000001"},
    2: {"address1": "Sadama 25", "address2": "Building B", "city": "Tallinn", "country": "EE",
        "enabled": True, "id": 2, "locality": "Kesklinn", "name": "Harbour Logistics",
        "postalCode": "10111", "registrationNumber": "12345678"},
}

ROLES = {
    1: {"id": 1, "name": "Administrator", "slug": "admin"},
    2: {"id": 2, "name": "User", "slug": "user"},
}

# name, e-mail, organisation, role, read instructions, downloaded the application,
# signed a document, has a certificate
SEED_USERS = [
    ("Demo User", "demo@vantorel.example", 1, 2, True, True, False, True),
    ("Kaarel Saar", "kaarel.saar@vantorel.example", 1, 1, True, True, True, False),
    ("Liis Mets", "liis.mets@vantorel.example", 1, 2, True, True, True, True),
    ("Andres Kask", "andres.kask@vantorel.example", 1, 2, False, False, False, False),
    ("Maarja Tamm", "maarja.tamm@harbour-logistics.example", 2, 1, True, True, True, True),
    ("Ott Rebane", "ott.rebane@harbour-logistics.example", 2, 2, True, False, False, False),
    ("Kristiina Lepp", "kristiina.lepp@vantorel.example", 1, 2, True, True, False, False),
    ("Priit Oja", "priit.oja@harbour-logistics.example", 2, 2, False, False, False, False),
    ("Helen Sepp", "helen.sepp@vantorel.example", 1, 2, True, True, True, True),
    ("Martin Kukk", "martin.kukk@harbour-logistics.example", 2, 2, True, True, False, False),
    ("Triin Ilves", "triin.ilves@vantorel.example", 1, 2, True, False, False, False),
    ("Jaan P\u00e4rn", "jaan.parn@vantorel.example", 1, 2, True, True, True, False),
    ("Eva Karu", "eva.karu@harbour-logistics.example", 2, 2, False, False, False, False),
    ("T\u00f5nu Laur", "tonu.laur@vantorel.example", 1, 2, True, True, False, False),
    ("Kadri Vaher", "kadri.vaher@harbour-logistics.example", 2, 2, True, True, True, False),
    ("Rasmus M\u00e4gi", "rasmus.magi@vantorel.example", 1, 2, False, False, False, False),
    ("Anu Kivi", "anu.kivi@harbour-logistics.example", 2, 2, True, True, False, False),
    ("Siim Lill", "siim.lill@vantorel.example", 1, 2, True, False, False, False),
    ("Merike Raud", "merike.raud@harbour-logistics.example", 2, 2, True, True, True, False),
    ("Indrek Sild", "indrek.sild@vantorel.example", 1, 1, True, True, True, False),
    ("Pille Kuusk", "Pille.Kuusk@Harbour-Logistics.example", 2, 2, True, True, False, False),
    ("Urmas Talu", "urmas.talu@vantorel.example", 1, 2, False, False, False, False),
    ("Katrin N\u00f5mm", "katrin.nomm@harbour-logistics.example", 2, 2, True, True, False, False),
]


class Answer:
    """What a route answers: a JSON value, no body (value None), or an error message."""

    def __init__(self, status, value=None, message=None):
        self.status = status
        self.value = value
        self.message = message


def failure(status, message):
    return Answer(status, message=message)


class User:
    def __init__(self, uid, name, email, organisation_id, role_id, telephone):
        self.uid = uid
        self.name = name
        self.email = email
        self.organisation_id = organisation_id
        self.role_id = role_id
        self.telephone = telephone
        self.enabled = True
        self.read_instructions = False
        self.downloaded_desktop_application = False
        self.signed_document = False

    def resource(self):
        return {
            "downloadedDesktopApplication": self.downloaded_desktop_application,
            "email": self.email,
            "enabled": self.enabled,
            "name": self.name,
            "organisation": ORGANISATIONS[self.organisation_id],
            "readInstructions": self.read_instructions,
            "role": ROLES[self.role_id],
            "signedDocument": self.signed_document,
            "telephone": self.telephone,
            "uid": self.uid,
        }

    def subject(self):
        """The subject name of the user's certificate, in the CSR writer's syntax."""
        organisation = ORGANISATIONS[self.organisation_id]
        return "CN=%s,emailAddress=%s,O=%s,C=%s" % tuple(
            escape_name_value(value) for value in
            (self.name, self.email, organisation["name"], organisation["country"]))


def escape_name_value(value):
    """A comma or backslash in a value would start a new attribute in the subject text."""
    return value.replace("\\", "\\\\").replace(",", "\\,")


class BadRequestBody(Exception):
    pass


def parse_object(body):
    try:
        value = json.loads(body.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as error:
        raise BadRequestBody("body is not JSON: %s" % error) from None
    if not isinstance(value, dict):
        raise BadRequestBody("body is not a JSON object")
    return value


def text_field(request, key, required=False):
    value = request.get(key)
    if value is None:
        if required:
            raise BadRequestBody("'%s' is required" % key)
        return None
    if not isinstance(value, str):
        raise BadRequestBody("'%s' must be a text" % key)
    return value


def choice_field(request, key, choices):
    value = request.get(key)
    if value is None:
        return None
    if isinstance(value, bool) or not isinstance(value, int) or value not in choices:
        raise BadRequestBody("'%s' names no known entry" % key)
    return value


def valid_email(email):
    local, at, domain = email.partition("@")
    return bool(at and local and domain) and not any(c.isspace() for c in email)


def query_of(target):
    return urllib.parse.parse_qs(target.partition("?")[2], keep_blank_values=True)


class BearerCheck:
    """Accepts a bearer JWT only when the stand-in signed it (strict mode), else anything."""

    def __init__(self, secret, strict):
        self.secret = secret
        self.strict = strict

    def allows(self, headers):
        if not self.strict:
            return True
        value = next((v for n, v in headers if n.lower() == "authorization"), "")
        if not value.startswith("Bearer "):
            return False
        parts = value[len("Bearer "):].split(".")
        if len(parts) != 3:
            return False
        expected = hmac.new(self.secret, (parts[0] + "." + parts[1]).encode(),
                            hashlib.sha256).digest()
        try:
            given = base64.urlsafe_b64decode(parts[2] + "=" * (-len(parts[2]) % 4))
        except (binascii.Error, ValueError):
            return False
        return hmac.compare_digest(expected, given)


class IssuingAuthority:
    """A small CA of the stand-in that turns verified CSRs into certificates (openssl)."""

    def __init__(self, work_dir):
        self.work_dir = os.path.join(work_dir, "issuing-ca")
        self.lock = threading.Lock()
        self.serial = 0x1000
        self.ready = False

    def ca_file(self):
        return os.path.join(self.work_dir, "ca.pem")

    def ca_key_file(self):
        return os.path.join(self.work_dir, "ca-key.pem")

    def ensure(self):
        if self.ready:
            return
        os.makedirs(self.work_dir, exist_ok=True)
        run_openssl(["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                     "-nodes", "-keyout", self.ca_key_file(), "-out", self.ca_file(),
                     "-subj", "/C=EE/O=Vantorel Stand-in/CN=Vantorel Stand-in Signing CA",
                     "-days", "3650"])
        self.ready = True

    def issue_for(self, user):
        """A new key and certificate for a seeded user; the key is thrown away."""
        with self.lock:
            self.ensure()
            self.serial += 1
            serial = self.serial
        subject = "/CN=%s/emailAddress=%s/O=%s/C=%s" % (
            user.name, user.email, ORGANISATIONS[user.organisation_id]["name"],
            ORGANISATIONS[user.organisation_id]["country"])
        stem = os.path.join(self.work_dir, "seed-%d" % serial)
        try:
            run_openssl(["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                         "-nodes", "-keyout", stem + ".key", "-out", stem + ".pem",
                         "-subj", subject, "-utf8", "-CA", self.ca_file(),
                         "-CAkey", self.ca_key_file(), "-set_serial", str(serial),
                         "-days", CERTIFICATE_DAYS])
            return read_text(stem + ".pem")
        finally:
            remove_files(stem + ".key", stem + ".pem")

    def sign_request(self, csr_pem):
        """The certificate for a CSR whose signature verifies; None for anything else."""
        with self.lock:
            self.ensure()
            self.serial += 1
            serial = self.serial
        stem = os.path.join(self.work_dir, "request-%d" % serial)
        try:
            with open(stem + ".csr", "w", encoding="utf-8") as handle:
                handle.write(csr_pem)
            if not openssl_succeeds(["req", "-in", stem + ".csr", "-verify", "-noout"]):
                return None
            if not openssl_succeeds(["x509", "-req", "-in", stem + ".csr", "-CA", self.ca_file(),
                                     "-CAkey", self.ca_key_file(), "-set_serial", str(serial),
                                     "-days", CERTIFICATE_DAYS, "-out", stem + ".pem"]):
                return None
            return read_text(stem + ".pem")
        finally:
            remove_files(stem + ".csr", stem + ".pem")


def run_openssl(arguments):
    subprocess.run(["openssl"] + arguments, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)


def openssl_succeeds(arguments):
    return subprocess.run(["openssl"] + arguments, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          check=False).returncode == 0


def read_text(path):
    with open(path, encoding="ascii") as handle:
        return handle.read()


def remove_files(*paths):
    for path in paths:
        if os.path.exists(path):
            os.unlink(path)


class UserDirectory:
    """The service's users and certificates, and the routes that reach them."""

    def __init__(self, work_dir, bearer_check):
        self.lock = threading.Lock()
        self.seeding_lock = threading.Lock()
        self.bearer_check = bearer_check
        self.authority = IssuingAuthority(work_dir)
        self.users = {}
        self.certificates = {}  # user uid -> {"certificate", "uid"}
        self.seeded_certificates = []
        self.next_user = 1
        self.next_certificate = 1
        for name, email, organisation, role, read, downloaded, signed, certified in SEED_USERS:
            user = self.add_user(name, email, organisation, role,
                                 "+372 5%03d %04d" % (self.next_user * 37 % 1000,
                                                      self.next_user * 7919 % 10000))
            user.read_instructions = read
            user.downloaded_desktop_application = downloaded
            user.signed_document = signed
            if certified:
                self.seeded_certificates.append(user.uid)

    def add_user(self, name, email, organisation_id, role_id, telephone):
        user = User("u-%04d" % self.next_user, name, email, organisation_id, role_id, telephone)
        self.next_user += 1
        self.users[user.uid] = user
        return user

    def store_certificate(self, user_uid, pem):
        record = {"certificate": pem, "uid": "c-%04d" % self.next_certificate}
        self.next_certificate += 1
        self.certificates[user_uid] = record
        return record

    def ensure_seeded_certificates(self):
        # Held throughout, so that no request sees the listing half made.
        with self.seeding_lock:
            with self.lock:
                pending, self.seeded_certificates = self.seeded_certificates, []
                users = [self.users[uid] for uid in pending if uid in self.users]
            for user in users:
                pem = self.authority.issue_for(user)
                with self.lock:
                    if user.uid in self.users and user.uid not in self.certificates:
                        self.store_certificate(user.uid, pem)

    # Entry point: an Answer for the routes of users and certificates, None for other paths.
    def route(self, method, path, target, headers, body):
        if path == USERS_PATH or path.startswith(USERS_PATH + "/"):
            routes = self.user_route
        elif path == CERTIFICATES_PATH or path.startswith(CERTIFICATES_PATH + "/"):
            routes = self.certificate_route
        else:
            return None
        if not self.bearer_check.allows(headers):
            return failure(401, "bearer token refused")
        try:
            return routes(method, path, target, body)
        except BadRequestBody as error:
            return failure(400, str(error))

    def user_route(self, method, path, target, body):
        rest = path[len(USERS_PATH) + 1:]
        if path == USERS_PATH:
            if method == "GET":
                return self.list_users(target)
            if method == "POST":
                return self.create_user(parse_object(body))
        elif rest == "read-instructions" and method == "POST":
            return self.mark_signed_in_user("read_instructions")
        elif rest == "downloaded-desktop-application" and method == "POST":
            return self.mark_signed_in_user("downloaded_desktop_application")
        elif "/" not in rest:
            uid = urllib.parse.unquote(rest)
            if method == "GET":
                return self.get_user(uid)
            if method == "PUT":
                return self.update_user(uid, parse_object(body))
            if method == "DELETE":
                return self.delete_user(uid)
        return failure(404, "no such route")

    def certificate_route(self, method, path, target, body):
        rest = path[len(CERTIFICATES_PATH) + 1:]
        if path == CERTIFICATES_PATH:
            if method == "GET":
                return self.list_certificates()
            if method == "POST":
                return self.upload_request(parse_object(body))
        elif rest == "params" and method == "GET":
            return self.csr_parameters(query_of(target).get("userId", [None])[0])
        elif "/" not in rest and method == "GET":
            return self.show_certificate(urllib.parse.unquote(rest))
        return failure(404, "no such route")

    # Users.
    def list_users(self, target):
        query = query_of(target)
        page_text = query.get("page", ["0"])[0]
        if not page_text.isdigit():
            return failure(400, "'page' must be a number from 0")
        page = int(page_text)
        sort_text = query.get("sort", [""])[0]
        key, _, direction = sort_text.partition(",")
        key = key or "uid"
        if key not in SORT_KEYS or direction.lower() not in ("", "asc", "desc"):
            return failure(400, "unknown sort key: %s" % sort_text)
        with self.lock:
            ordered = sorted(self.users.values(), key=lambda user: (getattr(user, key), user.uid),
                             reverse=direction.lower() == "desc")
            first = page * PAGE_SIZE
            data = [user.resource() for user in ordered[first:first + PAGE_SIZE]]
        return Answer(200, {"data": data, "pageNumber": page, "pageSize": PAGE_SIZE})

    def get_user(self, uid):
        with self.lock:
            user = self.users.get(uid)
            if user is None:
                return failure(404, "no such user")
            return Answer(200, user.resource())

    def create_user(self, request):
        email = text_field(request, "email", required=True)
        if not valid_email(email):
            raise BadRequestBody("'email' is not an e-mail address")
        name = text_field(request, "name") or email.partition("@")[0]
        telephone = text_field(request, "telephone") or ""
        organisation = choice_field(request, "organisationId", ORGANISATIONS) or 1
        role = choice_field(request, "roleId", ROLES) or 2
        with self.lock:
            if self.email_taken(email, None):
                return failure(409, "a user with that e-mail address exists")
            user = self.add_user(name, email, organisation, role, telephone)
            return Answer(201, user.resource())

    def update_user(self, uid, request):
        email = text_field(request, "email")
        if email is not None and not valid_email(email):
            raise BadRequestBody("'email' is not an e-mail address")
        name = text_field(request, "name")
        telephone = text_field(request, "telephone")
        organisation = choice_field(request, "organisationId", ORGANISATIONS)
        role = choice_field(request, "roleId", ROLES)
        enabled = request.get("enabled")
        if enabled is not None and not isinstance(enabled, bool):
            raise BadRequestBody("'enabled' must be true or false")
        with self.lock:
            user = self.users.get(uid)
            if user is None:
                return failure(404, "no such user")
            if email is not None and self.email_taken(email, uid):
                return failure(409, "a user with that e-mail address exists")
            for attribute, value in (("email", email), ("name", name), ("telephone", telephone),
                                     ("organisation_id", organisation), ("role_id", role),
                                     ("enabled", enabled)):
                if value is not None:
                    setattr(user, attribute, value)
            return Answer(200, user.resource())

    def delete_user(self, uid):
        with self.lock:
            if self.users.pop(uid, None) is None:
                return failure(404, "no such user")
            self.certificates.pop(uid, None)
        return Answer(204)

    def mark_signed_in_user(self, attribute):
        with self.lock:
            user = self.users.get(SIGNED_IN_UID)
            if user is None:
                return failure(404, "the signed-in user no longer exists")
            setattr(user, attribute, True)
            return Answer(200, user.resource())

    def email_taken(self, email, except_uid):
        return any(user.email.lower() == email.lower() and user.uid != except_uid
                   for user in self.users.values())

    # Certificates.
    def csr_parameters(self, user_uid):
        if not user_uid:
            return failure(400, "'userId' is required")
        with self.lock:
            user = self.users.get(user_uid)
            if user is None:
                return failure(404, "no such user")
            return Answer(200, {"alias": KEY_ALIAS, "dn": user.subject()})

    def list_certificates(self):
        self.ensure_seeded_certificates()
        with self.lock:
            return Answer(200, [dict(record) for _, record in sorted(self.certificates.items())])

    def show_certificate(self, user_uid):
        self.ensure_seeded_certificates()
        with self.lock:
            if user_uid not in self.users:
                return failure(404, "no such user")
            record = self.certificates.get(user_uid)
            if record is None:
                return failure(404, "the user has no signing certificate")
            return Answer(200, dict(record))

    def upload_request(self, request):
        csr = text_field(request, "certificate", required=True)
        email = text_field(request, "email")
        user_uid = text_field(request, "userUid")
        with self.lock:
            if user_uid:
                user = self.users.get(user_uid)
            else:
                user = next((u for u in self.users.values() if email and u.email == email), None)
        if user is None:
            return failure(404, "no such user")
        pem = self.authority.sign_request(csr)
        if pem is None:
            return failure(400, "'certificate' is not a certificate signing request that verifies")
        with self.lock:
            if user.uid not in self.users:
                return failure(404, "no such user")
            return Answer(200, dict(self.store_certificate(user.uid, pem)))
