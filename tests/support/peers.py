#!/usr/bin/python3
"""Local network peers for the tests, on 127.0.0.1 and free ports.

usage: peers.py start KIND STATEDIR [--fixtures DIR] [--lifetime SECONDS]
       peers.py stop STATEDIR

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
             HTTPS_AUTH_PASSWORD): 401 with a challenge without them, 500 under /fail500/
  s3         object storage (s3peer.js) for s3.localtest and *.s3.localtest, with the test CA;
             its control port is in STATEDIR/control, its request log in STATEDIR/requests.log,
             --fixtures DIR seeds it (one folder per bucket)

"start" returns once the server listens; the port is in STATEDIR/port, the pid in
STATEDIR/pid. Every server exits by itself after --lifetime seconds.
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


def serve_ftp(state, fixtures, slow, supplier=False):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
    from pyftpdlib.servers import FTPServer

    root = os.path.join(state, "root")
    if fixtures and os.path.isdir(fixtures):
        shutil.copytree(fixtures, root)
    os.makedirs(os.path.join(root, "Orders"), exist_ok=True)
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
    server = FTPServer(("127.0.0.1", 0), Handler)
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


def make_certificates(state):
    def run(*args):
        subprocess.run(["openssl"] + list(args), cwd=state, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
        "-subj", "/CN=Vlo Test CA",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(state, "server.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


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

    server = Server(("127.0.0.1", 0), Handler)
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
    if given != HTTPS_AUTH_USER + ":" + HTTPS_AUTH_PASSWORD:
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
        "-CAcreateserial", "-out", "cert.pem", "-days", "2", "-extfile", "s3.ext")


def serve_s3(state, fixtures, lifetime):
    make_s3_certificates(state)
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "s3peer.js")
    node = shutil.which("node") or "/usr/bin/node"
    # The paging tokens use DES, which newer OpenSSL keeps in its legacy provider.
    cmd = [node, "--openssl-legacy-provider", script, "--state", state,
           "--lifetime", str(int(lifetime) + 5)]
    if fixtures:
        cmd += ["--seed", os.path.abspath(fixtures)]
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
        for _ in range(50):
            if not alive(pid, state):
                break
            time.sleep(0.1)
        else:
            os.kill(pid, signal.SIGKILL)
    os.remove(os.path.join(state, "pid"))
    return 0


def start(kind, state, fixtures, lifetime):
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
        try:
            if kind in ("ftp", "ftp-slow"):
                serve_ftp(state, fixtures, kind == "ftp-slow")
            elif kind == "ftp-supplier":
                serve_ftp(state, fixtures, False, supplier=True)
            elif kind == "stall":
                serve_stall(state)
            elif kind == "https":
                serve_https(state)
            elif kind == "https-auth":
                serve_https(state, auth=True)
            elif kind == "s3":
                serve_s3(state, fixtures, lifetime)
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
    parser.add_argument("command", choices=["start", "stop"])
    parser.add_argument("args", nargs="+")
    parser.add_argument("--fixtures")
    parser.add_argument("--lifetime", type=float, default=600)
    a = parser.parse_args()
    if a.command == "start":
        kind, state = a.args
        if kind not in ("ftp", "ftp-slow", "ftp-supplier", "stall", "https", "https-auth", "s3"):
            parser.error("unknown kind " + kind)
        return start(kind, os.path.abspath(state), a.fixtures, a.lifetime)
    return stop(os.path.abspath(a.args[0]))


if __name__ == "__main__":
    sys.exit(main())
