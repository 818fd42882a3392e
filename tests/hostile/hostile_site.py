"""A hostile site for the client's black-box tests: HTTPS on 127.0.0.1-3 (the platform, payment and game hosts of
config.ini) and on a second port of 127.0.0.1 (a foreign site the pages embed), with throwaway certificates made by
openssl. The pages misbehave as the scene in their query asks and report what they saw by fetching /report/...;
every request path (with its query) is kept in `requests`. A page answers its HTML (no-store), or (HTML, headers)
with headers of its own, or None for a request that is never answered.
"""
import http.server
import os
import shutil
import ssl
import subprocess
import tempfile
import threading
import time
import urllib.parse

HOSTS = ("127.0.0.1", "127.0.0.2", "127.0.0.3")

CA_CONFIG = """[ca]
default_ca = qv
[qv]
dir = .
database = ./index.txt
new_certs_dir = .
serial = ./serial
default_md = sha256
policy = any
copy_extensions = copy
unique_subject = no
[any]
commonName = supplied
"""


def make_certificate(folder, name, san, start=None, end=None):
    """A self-signed certificate (and key) for `san`; start and end as openssl dates (YYYYMMDDHHMMSSZ), or valid
    from now for a week. Returns (cert path, key path)."""
    work = os.path.join(folder, name)
    os.makedirs(work)
    cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
    run = lambda *args: subprocess.run(list(args), cwd=work, check=True, capture_output=True, timeout=60)
    if start is None:
        run("openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-days", "7", "-subj", "/CN=" + name, "-addext", "subjectAltName=" + san, "-keyout", key, "-out", cert)
        return cert, key
    with open(os.path.join(work, "ca.cnf"), "w") as f:
        f.write(CA_CONFIG)
    open(os.path.join(work, "index.txt"), "w").close()
    with open(os.path.join(work, "serial"), "w") as f:
        f.write("01\n")
    run("openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-subj", "/CN=" + name, "-addext", "subjectAltName=" + san, "-keyout", key, "-out", "req.pem")
    run("openssl", "ca", "-batch", "-config", "ca.cnf", "-selfsign", "-keyfile", key, "-in", "req.pem",
        "-out", cert, "-startdate", start, "-enddate", end, "-notext")
    return cert, key


class Redirect:
    """What a page function answers to send the client on: a 302 to `location`."""

    def __init__(self, location):
        self.location = location


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, handler, context, site):
        super().__init__(address, handler)
        self.context = context
        self.site = site

    def get_request(self):
        sock, addr = self.socket.accept()
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), addr

    def finish_request(self, request, client_address):
        try:
            request.settimeout(30)
            request.do_handshake()
        except (ssl.SSLError, OSError):
            self.site.tls_failures += 1
            return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass  # a client that went away mid-answer


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        site = self.server.site
        site.requests.append(self.path)
        path = urllib.parse.urlsplit(self.path).path
        page = site.pages.get(path)
        headers = {"Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store"}
        if page is None:
            body, status = b"", 404
        else:
            answer = page(self.server.server_address, urllib.parse.urlsplit(self.path).query)
            if answer is None:
                # A request that is never answered, until the site stops.
                site.released.wait()
                return
            if isinstance(answer, Redirect):
                self.send_response(302)
                self.send_header("Location", answer.location)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if isinstance(answer, tuple):
                answer, extra = answer
                headers.update(extra)
            body, status = answer.encode("utf-8"), 200
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class HostileSite:
    def __init__(self, cert=None, key=None):
        self.dir = tempfile.mkdtemp(prefix="qv-hostile-")
        if cert is None:
            cert, key = make_certificate(self.dir, "site", ",".join("IP:" + h for h in HOSTS))
        self.cert = cert
        self.requests = []
        self.released = threading.Event()
        self.tls_failures = 0
        self.pages = {}
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        self.servers = [_Server((HOSTS[0], 0), _Handler, context, self)]
        self.port = self.servers[0].server_address[1]
        self.servers += [_Server((h, self.port), _Handler, context, self) for h in HOSTS[1:]]
        self.foreign = _Server((HOSTS[0], 0), _Handler, context, self)
        self.foreign_port = self.foreign.server_address[1]
        self.servers.append(self.foreign)
        for server in self.servers:
            threading.Thread(target=server.serve_forever, daemon=True).start()

    def address(self, site, path):
        """site 1 = platform, 2 = payment, 3 = game, 0 = the foreign site."""
        if site == 0:
            return "https://127.0.0.1:%d%s" % (self.foreign_port, path)
        return "https://127.0.0.%d:%d%s" % (site, self.port, path)

    def config(self, token, certificate=None):
        return ("[tavq]\nuid=10001\nfilename=s1\ntoken=%s\n[hosts]\nplatform=127.0.0.1:%d\npayment=127.0.0.2:%d\n"
                "game=127.0.0.3:%d\ncertificate=%s\n" % (token, self.port, self.port, self.port,
                                                         certificate or self.cert))

    def reports(self, since=0):
        return [urllib.parse.unquote(p).split("/")[2:] for p in self.requests[since:] if p.startswith("/report/")]

    def report(self, *prefix, since=0):
        prefix = list(prefix)
        return next((r for r in self.reports(since) if r[:len(prefix)] == prefix), None)

    def stop(self):
        self.released.set()
        for server in self.servers:
            server.shutdown()
            server.server_close()
        shutil.rmtree(self.dir, ignore_errors=True)
