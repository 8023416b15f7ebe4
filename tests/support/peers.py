#!/usr/bin/python3
"""Local network peers for the tests, on 127.0.0.1 and free ports.

usage: peers.py start KIND STATEDIR [--fixtures DIR] [--lifetime SECONDS] [--parent-pid PID]
                 [--port N] [--data DIR] [--ca DIR] [--buckets a,b]
                 [--credential USER:KEY] [--domain DOMAIN]
       peers.py stop|pause|resume STATEDIR

KIND is one of:
  ftp        FTP server, user "edi", root STATEDIR/root seeded from --fixtures, writable;
             also "rw" (writable) and "ro" (read-only) with the password SHARED_PASSWORD
  ftp-slow   the same, sending downloads at about 1024 bytes/s
  ftp-supplier
             the same users, answering every 550 as the supplier's server does ("550 The system
             cannot find the file specified."), with one line per command in STATEDIR/commands.log
             (the argument of PASS is never written)
  stall      accepts connections and never answers
  https      HTTPS with a test CA (STATEDIR/ca.pem); each POST lands in STATEDIR/posts/
  https-auth the same behind Basic authentication (user HTTPS_AUTH_USER, password
             HTTPS_AUTH_PASSWORD, or "rw" with SHARED_PASSWORD): 401 with a challenge
             without them, 500 under /fail500/
  s3         object storage (s3peer.js) for s3.localtest and *.s3.localtest, with the test CA;
             its control port is in STATEDIR/control, its request log in STATEDIR/requests.log,
             --fixtures DIR seeds it (one folder per bucket)
  mail       the mail web API's messages endpoint over HTTPS with the test CA (see serve_mail)
  pages      plain HTTP pages from STATEDIR/pages (seeded from --fixtures), /stall never answers
  pages-https the same over HTTPS with the test CA, plus the download routes (see serve_pages)

"start" returns once the server listens; the port is in STATEDIR/port, the pid in
STATEDIR/pid. Every server exits by itself after --lifetime seconds, or once the process
given by --parent-pid is gone. "start" empties STATEDIR first; --data DIR names a folder it
leaves alone for what a restart keeps (the FTP root, the object store, the mail spool, the
pages; --fixtures seeds it only when it is new). --port binds a given port instead of a free
one. --ca DIR holds a CA (made there when missing, valid ten years) that the HTTPS kinds use
instead of a CA of their own. "pause" and "resume" stop and continue the server's processes.
"""
import argparse
import http.server
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time

FTP_USER = "edi"
FTP_PASSWORD = "p@ss%w:rd/x"
SLOW_FILE_SIZE = 20 * 1024
# Passwords that Qt renders differently in each form of a URL.
SHARED_PASSWORD = "p@ss:w%41rd/1\u00e9"
HTTPS_AUTH_USER = "api"
HTTPS_AUTH_PASSWORD = "a b#c?d"


def write_atomic(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, path)


def log_line(state, name, text):
    with open(os.path.join(state, name), "a") as f:
        f.write(text + "\n")


# Set from the command line: a kept port (0: a free one), a kept data folder, a shared CA.
PORT = 0
DATA = None
SHARED_CA = None
# Server certificates of a kept stack outlive a test run.
SERVER_DAYS = "2"


def data_folder(state, name, fixtures=None):
    """The folder a kind keeps its data in: --data when given (seeded from fixtures only
    when new), else STATEDIR/name (seeded from fixtures at every start)."""
    folder = DATA or os.path.join(state, name)
    if fixtures and os.path.isdir(fixtures) and not os.path.exists(folder):
        shutil.copytree(fixtures, folder)
    return folder


def serve_ftp(state, fixtures, slow, supplier=False):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
    from pyftpdlib.servers import FTPServer

    root = data_folder(state, "root", fixtures)
    os.makedirs(os.path.join(root, "Orders"), exist_ok=True)
    if not DATA:
        # A file large enough to take about 20 s on the slow server.
        with open(os.path.join(root, "big.bin"), "wb") as f:
            f.write(bytes((i * 7 + i // 256) % 256 for i in range(SLOW_FILE_SIZE)))

    authorizer = DummyAuthorizer()
    authorizer.add_user(FTP_USER, FTP_PASSWORD, root, perm="elradfmwMT")
    add_shared_password_users(authorizer, root)

    class Handler(FTPHandler):
        def on_connect(self):
            log_line(state, "connections.log", "%s:%s" % (self.remote_ip, self.remote_port))

    if supplier:
        Handler = supplier_handler(Handler, state)
    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0
    Handler.banner = "test server ready"
    if slow:
        class Slow(ThrottledDTPHandler):
            write_limit = 1024
        Handler.dtp_handler = Slow
    server = FTPServer(("127.0.0.1", PORT), Handler)
    write_atomic(os.path.join(state, "port"), str(server.address[1]))
    server.serve_forever()


def supplier_handler(base, state):
    class Supplier(base):
        def pre_process_command(self, line, cmd, arg):
            shown = cmd if cmd == "PASS" else ("%s %s" % (cmd, arg or "")).rstrip()
            log_line(state, "commands.log", shown)
            return base.pre_process_command(self, line, cmd, arg)

        def respond(self, resp, *args, **kwargs):
            if resp.startswith("550 "):
                resp = "550 The system cannot find the file specified."
            return base.respond(self, resp, *args, **kwargs)

    return Supplier


def add_shared_password_users(authorizer, root):
    # A read-only user's STOR gets "550 Not enough privileges.".
    authorizer.add_user("rw", SHARED_PASSWORD, root, perm="elradfmwMT")
    authorizer.add_user("ro", SHARED_PASSWORD, root, perm="elr")


def serve_stall(state):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    write_atomic(os.path.join(state, "port"), str(listener.getsockname()[1]))
    held = []
    while True:
        conn, _ = listener.accept()
        log_line(state, "connections.log", "accepted")
        held.append(conn)


def make_ca(folder, days, name):
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", "ca.key.tmp",
                    "-out", "ca.pem.tmp", "-days", days, "-subj", "/CN=" + name,
                    "-addext", "basicConstraints=critical,CA:TRUE",
                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"],
                   cwd=folder, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.chmod(os.path.join(folder, "ca.key.tmp"), 0o600)
    os.replace(os.path.join(folder, "ca.key.tmp"), os.path.join(folder, "ca.key"))
    os.replace(os.path.join(folder, "ca.pem.tmp"), os.path.join(folder, "ca.pem"))


def make_certificates(state):
    def run(*args):
        subprocess.run(["openssl"] + list(args), cwd=state, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    if SHARED_CA:
        # One CA for every peer of a stack, made once: the stack's trust stays valid.
        os.makedirs(SHARED_CA, exist_ok=True)
        if not os.path.exists(os.path.join(SHARED_CA, "ca.pem")):
            make_ca(SHARED_CA, "3650", "Vlo Local Stack CA")
        for name in ("ca.pem", "ca.key"):
            shutil.copyfile(os.path.join(SHARED_CA, name), os.path.join(state, name))
        os.chmod(os.path.join(state, "ca.key"), 0o600)
    else:
        make_ca(state, "2", "Vlo Test CA")
    run("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(state, "server.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-out", "server.pem", "-days", SERVER_DAYS, "-extfile", "server.ext")


def serve_https(state, auth=False):
    make_certificates(state)
    posts = os.path.join(state, "posts")
    os.makedirs(posts, exist_ok=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(state, "server.pem"), os.path.join(state, "server.key"))
    counter = {"n": 0}
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            if auth and not authorized(self):
                return
            with lock:
                counter["n"] += 1
                base = os.path.join(posts, str(counter["n"]))
            with open(base + ".headers", "w") as f:
                f.write("%s %s\n%s" % (self.command, self.path, self.headers))
            with open(base + ".body.tmp", "wb") as f:
                f.write(body)
            os.replace(base + ".body.tmp", base + ".body")
            self.send_response(200)
            self.send_header("Content-Length", "2")
            self.end_headers()
            self.wfile.write(b"OK")

        def log_message(self, fmt, *args):
            log_line(state, "requests.log", fmt % args)

    class Server(http.server.ThreadingHTTPServer):
        daemon_threads = True

        def finish_request(self, request, client_address):
            # The handshake runs in the request's thread, so a stuck client blocks nobody.
            request.settimeout(10)
            try:
                conn = context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError) as e:
                log_line(state, "handshake.log", str(e))
                return
            self.RequestHandlerClass(conn, client_address, self)

    server = Server(("127.0.0.1", PORT), Handler)
    write_atomic(os.path.join(state, "port"), str(server.server_address[1]))
    server.serve_forever()


MAIL_CREDENTIAL = "api:test-key"
MAIL_DOMAIN = "mail.test"


def watch_parent(pid):
    def watch():
        while True:
            try:
                os.kill(pid, 0)
            except ProcessLookupError:
                os._exit(0)
            except PermissionError:
                pass
            time.sleep(0.5)
    threading.Thread(target=watch, daemon=True).start()


def issue_certificate(state, name, sans):
    """A server certificate NAME.pem/NAME.key from the test CA that make_certificates made."""
    def run(*args):
        subprocess.run(["openssl"] + list(args), cwd=state, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    run("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=" + sans[0].split(":")[1])
    with open(os.path.join(state, name + ".ext"), "w") as f:
        f.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n"
                % ",".join(sans))
    run("x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-out", name + ".pem", "-days", SERVER_DAYS, "-extfile",
        name + ".ext")


class TlsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    context = None
    state = None

    def finish_request(self, request, client_address):
        # The handshake runs in the request's thread, so a stuck client blocks nobody.
        request.settimeout(10)
        try:
            conn = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as e:
            log_line(self.state, "handshake.log", str(e))
            return
        self.RequestHandlerClass(conn, client_address, self)


def parse_form(content_type, body):
    """The parts of a multipart/form-data body, in their order, as (name, filename, bytes)."""
    import email.parser
    import email.policy
    head = b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n"
    message = email.parser.BytesParser(policy=email.policy.compat32).parsebytes(head + body)
    if not message.is_multipart():
        return []
    parts = []
    for part in message.get_payload():
        name = part.get_param("name", header="content-disposition")
        filename = part.get_param("filename", header="content-disposition")
        if isinstance(name, tuple):
            name = email.utils.collapse_rfc2231_value(name)
        if isinstance(filename, tuple):
            filename = email.utils.collapse_rfc2231_value(filename)
        data = part.get_payload(decode=True) or b""
        parts.append((name, filename, data))
    return parts


def serve_mail(state, options):
    """The mail web API's messages endpoint, as far as the application uses it.

    POST /v3/<domain>/messages with Basic auth and a multipart form; accepted messages are
    spooled to STATEDIR/spool/<n>/ (message.json, body.html, attachment<i>.bin).
    GET or POST /control?mode=<mode>&n=<count> answers the next <count> posts (default 1) with
    <mode>: ok, noqueue, empty, status=<code>, delay=<ms>, stall or drop; a comma-separated
    list answers the posts one after another.
    """
    import base64
    import email.utils  # noqa: F401 - used by parse_form
    import hashlib
    import json
    import urllib.parse

    make_certificates(state)
    issue_certificate(state, "mail", ["DNS:localhost", "IP:127.0.0.1"])
    spool = data_folder(state, "spool")
    os.makedirs(spool, exist_ok=True)
    expected_auth = "Basic " + base64.b64encode(options.credential.encode()).decode()
    messages_path = "/v3/%s/messages" % options.domain
    lock = threading.Lock()
    # A kept spool goes on after the messages of earlier runs.
    kept = [int(n) for n in os.listdir(spool) if n.isdigit()]
    shared = {"n": max(kept, default=0), "modes": []}

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def answer(self, status, body, extra=()):
            data = body.encode() if isinstance(body, str) else body
            self.send_response(status)
            for k, v in extra:
                self.send_header(k, v)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
            log_line(state, "requests.log", "%s %s %d" % (self.command, self.path, status))

        def control(self):
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
            mode = query.get("mode", ["ok"])[0]
            count = int(query.get("n", ["1"])[0])
            with lock:
                # "a,b" answers the next posts a, then b (each `count` times over).
                shared["modes"] = mode.split(",") * count
            self.answer(200, "ok")

        def do_GET(self):
            if self.path.startswith("/control"):
                return self.control()
            self.answer(404, json.dumps({"message": "Not here"}))

        def do_POST(self):
            if self.path.startswith("/control"):
                return self.control()
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            if self.headers.get("Authorization") != expected_auth:
                return self.answer(401, "Forbidden",
                                   [("WWW-Authenticate", 'Basic realm="messages"')])
            if self.path != messages_path:
                return self.answer(404, json.dumps({"message": "Domain not found"}))
            parts = parse_form(self.headers.get("Content-Type", ""), body)
            names = [p[0] for p in parts]
            for field in ("to", "from", "subject"):
                if field not in names:
                    return self.answer(400, json.dumps(
                        {"message": "'%s' parameter is missing" % field}))
            if "text" not in names and "html" not in names:
                return self.answer(400, json.dumps({"message": "'text' parameter is missing"}))
            with lock:
                mode = shared["modes"].pop(0) if shared["modes"] else "ok"
            if mode == "stall":
                log_line(state, "requests.log", "%s %s stalled" % (self.command, self.path))
                time.sleep(3600)
                return
            if mode == "drop":
                log_line(state, "requests.log", "%s %s dropped" % (self.command, self.path))
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
                return
            if mode == "noqueue":
                return self.answer(200, json.dumps({"message": "Thank you."}))
            if mode == "empty":
                return self.answer(200, b"")
            if mode.startswith("status="):
                return self.answer(int(mode[7:]), json.dumps({"message": "Server trouble"}))
            if mode.startswith("delay="):
                time.sleep(int(mode[6:]) / 1000.0)
            with lock:
                shared["n"] += 1
                n = shared["n"]
            folder = os.path.join(spool, str(n))
            os.makedirs(folder + ".tmp")
            fields = []
            attachments = 0
            for name, filename, data in parts:
                if name == "attachment":
                    attachments += 1
                    with open(os.path.join(folder + ".tmp", "attachment%d.bin" % attachments),
                              "wb") as f:
                        f.write(data)
                    fields.append([name, {"name": filename, "size": len(data),
                                          "sha256": hashlib.sha256(data).hexdigest()}])
                    continue
                if name == "html":
                    with open(os.path.join(folder + ".tmp", "body.html"), "wb") as f:
                        f.write(data)
                fields.append([name, data.decode("utf-8", "replace")])
            with open(os.path.join(folder + ".tmp", "message.json"), "w") as f:
                json.dump({"auth": "auth ok", "fields": fields}, f, indent=1)
            os.replace(folder + ".tmp", folder)
            message_id = "<%d@%s>" % (n, options.domain)
            self.answer(200, json.dumps({"id": message_id, "message": "Queued. Thank you."}))

        def log_message(self, fmt, *args):
            pass

    server = TlsServer(("127.0.0.1", PORT), Handler)
    server.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    server.context.load_cert_chain(os.path.join(state, "mail.pem"),
                                   os.path.join(state, "mail.key"))
    server.state = state
    write_atomic(os.path.join(state, "port"), str(server.server_address[1]))
    server.serve_forever()


SETUP_SIZE = 200 * 1024


def setup_bytes(size):
    return bytes((i * 31 + i // 977) % 256 for i in range(size))


def serve_pages(state, fixtures, tls=False):
    """Pages from STATEDIR/pages; "/" is index.html and a missing page is a 404 that has a
    body. Over plain HTTP "/stall" never answers. Over HTTPS (with the test CA) the pages
    folder also holds Setup.pkg, Setup.zip and Setup.exe (known bytes, with Content-Length), and
    /nolength  answers chunked, without a length,
    /moved     is a 302 to /Setup.pkg,
    /stall     sends its headers and a few bytes, then nothing,
    /name/...  answers anything below it with the bytes of Setup.pkg,
    /big?bytes=N streams N bytes with their length."""
    import urllib.parse

    pages = data_folder(state, "pages", fixtures)
    if not os.path.isdir(pages):
        os.makedirs(pages)
        with open(os.path.join(pages, "index.html"), "w") as f:
            f.write("<html><body>ok</body></html>\n")
    if tls:
        make_certificates(state)
        for name in ("Setup.pkg", "Setup.zip", "Setup.exe"):
            with open(os.path.join(pages, name), "wb") as f:
                f.write(setup_bytes(SETUP_SIZE))

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def download_route(self, path, query):
            if path == "/nolength":
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                for i in range(8):
                    chunk = setup_bytes(4096)
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
                    self.wfile.flush()
                    time.sleep(0.02)
                self.wfile.write(b"0\r\n\r\n")
                return True
            if path == "/moved":
                self.send_response(302)
                self.send_header("Location", "/Setup.pkg")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return True
            if path == "/stall":
                self.send_response(200)
                self.send_header("Content-Length", "100000")
                self.end_headers()
                self.wfile.write(setup_bytes(100))
                self.wfile.flush()
                time.sleep(3600)
                return True
            if path.startswith("/name/"):
                data = setup_bytes(SETUP_SIZE)
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)
                return True
            if path == "/big":
                size = int(query.get("bytes", ["0"])[0])
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(size))
                self.end_headers()
                block = setup_bytes(64 * 1024)
                left = size
                while left > 0:
                    n = min(left, len(block))
                    self.wfile.write(block[:n])
                    left -= n
                return True
            return False

        def do_GET(self):
            split = urllib.parse.urlsplit(self.path)
            path = split.path
            log_line(state, "requests.log", "GET " + self.path)
            if tls and self.download_route(path, urllib.parse.parse_qs(split.query)):
                return
            if path == "/stall":
                time.sleep(3600)
                return
            name = "index.html" if path == "/" else path.lstrip("/")
            file = os.path.join(pages, name)
            if ".." not in name.split("/") and os.path.isfile(file):
                with open(file, "rb") as f:
                    data = f.read()
                status = 200
            else:
                data = b"<html><body>No such page</body></html>\n"
                status = 404
            self.send_response(status)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, fmt, *args):
            pass

    if tls:
        server = TlsServer(("127.0.0.1", PORT), Handler)
        server.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        server.context.load_cert_chain(os.path.join(state, "server.pem"),
                                       os.path.join(state, "server.key"))
        server.state = state
    else:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler)
        server.daemon_threads = True
    write_atomic(os.path.join(state, "port"), str(server.server_address[1]))
    server.serve_forever()


def authorized(handler):
    """Answers the request of an https-auth peer when its credentials are missing or wrong
    (401 with a Basic challenge) or its path starts with /fail500/ (500); True otherwise."""
    import base64
    header = handler.headers.get("Authorization", "")
    given = None
    if header.startswith("Basic "):
        try:
            # Qt encodes Basic credentials as Latin-1.
            given = base64.b64decode(header[6:]).decode("latin-1")
        except ValueError:
            given = None
    if given not in (HTTPS_AUTH_USER + ":" + HTTPS_AUTH_PASSWORD, "rw:" + SHARED_PASSWORD):
        handler.send_response(401)
        handler.send_header("WWW-Authenticate", 'Basic realm="vlo"')
        handler.send_header("Content-Length", "0")
        handler.end_headers()
        return False
    if handler.path.startswith("/fail500/"):
        handler.send_response(500)
        handler.send_header("Content-Length", "0")
        handler.end_headers()
        return False
    return True


def make_s3_certificates(state):
    # The bucket host names: a wildcard covers one label, so bucket names have no dot.
    make_certificates(state)

    def run(*args):
        subprocess.run(["openssl"] + list(args), cwd=state, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    run("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-keyout", "key.pem", "-out", "s3.csr", "-subj", "/CN=s3.localtest")
    with open(os.path.join(state, "s3.ext"), "w") as f:
        f.write("subjectAltName=DNS:s3.localtest,DNS:*.s3.localtest,IP:127.0.0.1\n"
                "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                "extendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", "s3.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-out", "cert.pem", "-days", SERVER_DAYS, "-extfile", "s3.ext")


def serve_s3(state, fixtures, lifetime, buckets=None):
    make_s3_certificates(state)
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "s3peer.js")
    node = shutil.which("node") or "/usr/bin/node"
    # The paging tokens use DES, which newer OpenSSL keeps in its legacy provider.
    cmd = [node, "--openssl-legacy-provider", script, "--state", state,
           "--lifetime", str(int(lifetime) + 5)]
    if fixtures:
        cmd += ["--seed", os.path.abspath(fixtures)]
    if PORT:
        cmd += ["--port", str(PORT)]
    if DATA:
        cmd += ["--store", DATA]
    if buckets:
        cmd += ["--buckets", buckets]
    # node reads our pipe: it goes when this process ends, by SIGTERM or lifetime.
    child = subprocess.Popen(cmd, stdin=subprocess.PIPE, cwd=state)
    child.wait()
    raise RuntimeError("s3 peer exited with %d" % child.returncode)


def alive(pid, state):
    # The pid file may be stale: only a peer serving this state folder is ours to stop.
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            cmd = [os.fsdecode(c) for c in f.read().split(b"\0")]
        cwd = os.readlink("/proc/%d/cwd" % pid)
    except OSError:
        return False
    if not any(c.endswith("peers.py") for c in cmd):
        return False
    return any(os.path.abspath(os.path.join(cwd, c)) == os.path.abspath(state) for c in cmd if c)


def stop(state):
    try:
        with open(os.path.join(state, "pid")) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return 0
    if alive(pid, state):
        os.kill(pid, signal.SIGTERM)
        # A paused peer takes the signal only once it runs again.
        try:
            os.killpg(pid, signal.SIGCONT)
        except OSError:
            pass
        for _ in range(50):
            if not alive(pid, state):
                break
            time.sleep(0.1)
        else:
            os.kill(pid, signal.SIGKILL)
    os.remove(os.path.join(state, "pid"))
    return 0


def pause(state, stopped):
    """Stops (or continues) the server's process group: a peer that holds its connections
    open and answers nothing."""
    try:
        with open(os.path.join(state, "pid")) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        sys.stderr.write("no peer in %s\n" % state)
        return 1
    if not alive(pid, state):
        sys.stderr.write("the peer of %s is not running\n" % state)
        return 1
    os.killpg(pid, signal.SIGSTOP if stopped else signal.SIGCONT)
    return 0


def start(kind, state, fixtures, lifetime, options=None):
    stop(state)
    shutil.rmtree(state, ignore_errors=True)
    os.makedirs(state)
    pid = os.fork()
    if pid == 0:
        os.setsid()
        out = os.open(os.path.join(state, "server.log"), os.O_WRONLY | os.O_CREAT | os.O_APPEND)
        null = os.open(os.devnull, os.O_RDONLY)
        os.dup2(null, 0)
        os.dup2(out, 1)
        os.dup2(out, 2)
        timer = threading.Timer(lifetime, lambda: os._exit(0))
        timer.daemon = True
        timer.start()
        if options is not None and options.parent_pid:
            watch_parent(options.parent_pid)
        try:
            if kind in ("ftp", "ftp-slow"):
                serve_ftp(state, fixtures, kind == "ftp-slow")
            elif kind == "ftp-supplier":
                serve_ftp(state, fixtures, False, supplier=True)
            elif kind == "stall":
                serve_stall(state)
            elif kind == "https":
                serve_https(state)
            elif kind == "mail":
                serve_mail(state, options)
            elif kind == "pages":
                serve_pages(state, fixtures)
            elif kind == "pages-https":
                serve_pages(state, fixtures, tls=True)
            elif kind == "https-auth":
                serve_https(state, auth=True)
            elif kind == "s3":
                serve_s3(state, fixtures, lifetime, options.buckets if options else None)
        except BaseException as e:  # noqa: B902 - the log is all a failed start leaves
            print("peer failed: %r" % (e,), flush=True)
        os._exit(1)
    write_atomic(os.path.join(state, "pid"), str(pid))
    port_file = os.path.join(state, "port")
    deadline = time.time() + 30
    while time.time() < deadline:
        if os.path.exists(port_file):
            print("%s listening on 127.0.0.1:%s" % (kind, open(port_file).read()))
            return 0
        finished, _ = os.waitpid(pid, os.WNOHANG)
        if finished:
            break
        time.sleep(0.05)
    sys.stderr.write("peer %s did not start:\n" % kind)
    with open(os.path.join(state, "server.log")) as f:
        sys.stderr.write(f.read())
    stop(state)
    return 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=["start", "stop", "pause", "resume"])
    parser.add_argument("args", nargs="+")
    parser.add_argument("--fixtures")
    parser.add_argument("--lifetime", type=float, default=600)
    parser.add_argument("--parent-pid", type=int, default=0)
    parser.add_argument("--credential", default=MAIL_CREDENTIAL)
    parser.add_argument("--domain", default=MAIL_DOMAIN)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--data")
    parser.add_argument("--ca")
    parser.add_argument("--buckets")
    a = parser.parse_args()
    global PORT, DATA, SHARED_CA, SERVER_DAYS
    PORT = a.port
    DATA = os.path.abspath(a.data) if a.data else None
    if a.ca:
        SHARED_CA = os.path.abspath(a.ca)
        SERVER_DAYS = "400"
    if a.command == "start":
        kind, state = a.args
        if kind not in ("ftp", "ftp-slow", "ftp-supplier", "stall", "https", "https-auth", "s3",
                        "mail", "pages", "pages-https"):
            parser.error("unknown kind " + kind)
        return start(kind, os.path.abspath(state), a.fixtures, a.lifetime, a)
    if a.command in ("pause", "resume"):
        return pause(os.path.abspath(a.args[0]), a.command == "pause")
    return stop(os.path.abspath(a.args[0]))


if __name__ == "__main__":
    sys.exit(main())
