"""A platform that misbehaves on purpose: an HTTPS server on 127.0.0.1 that refuses connections, resets them, takes
them and never answers, or serves a small page, switchable while the client runs. Every answered request's path is
logged (never the query)."""
import os
import socket
import ssl
import struct
import subprocess
import tempfile
import threading

import clientrig
from clientrig import qvtest


def make_certificate(folder, name):
    cert, key = os.path.join(folder, name + ".pem"), os.path.join(folder, name + "-key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-days", "2", "-subj", "/CN=Quellvarn fault platform", "-addext",
                    "subjectAltName=IP:127.0.0.1,IP:127.0.0.2,IP:127.0.0.3", "-keyout", key, "-out", cert],
                   check=True, capture_output=True)
    return cert, key


class FaultyPlatform:
    PAGE = (b"<!DOCTYPE html><html><head><meta charset='utf-8'><title>platform</title></head>"
            b"<body style='background:#10142a;color:#e8ecf5'><h1>Platform</h1></body></html>")

    def __init__(self, mode="refuse"):
        self.dir = tempfile.mkdtemp(prefix="qv-fault-")
        self.cert, self.key = make_certificate(self.dir, "server")
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(self.cert, self.key)
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        # Bound but not listening: every connection is refused, and the port stays ours.
        self.sock.bind(("127.0.0.1", 0))
        self.port = self.sock.getsockname()[1]
        self.mode = mode
        self.served = []
        self.held = []
        self.lock = threading.Lock()
        self.listening = False
        self.stopped = False
        if mode != "refuse":
            self.set_mode(mode)

    def set_mode(self, mode):
        self.mode = mode
        if mode != "refuse" and not self.listening:
            self.listening = True
            self.sock.listen(16)
            threading.Thread(target=self._accept, daemon=True).start()

    def config(self, certificate=None):
        host = "127.0.0.%d:" + str(self.port)
        return ("[tavq]\nuid=10001\nfilename=s1\ntoken=fault-token\n[hosts]\nplatform=%s\npayment=%s\ngame=%s\n"
                "certificate=%s\n" % (host % 1, host % 2, host % 3, certificate or self.cert))

    def served_paths(self):
        with self.lock:
            return list(self.served)

    def _accept(self):
        while not self.stopped:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self._handle, args=(conn,), daemon=True).start()

    def _handle(self, conn):
        try:
            tls = self.context.wrap_socket(conn, server_side=True)
        except (ssl.SSLError, OSError):
            conn.close()
            return
        try:
            tls.settimeout(60)
            request = b""
            while b"\r\n\r\n" not in request:
                chunk = tls.recv(4096)
                if not chunk:
                    return
                request += chunk
            path = request.split(b" ", 2)[1].split(b"?", 1)[0].decode("latin-1")
            mode = self.mode
            if mode == "hang":
                with self.lock:
                    self.held.append(tls)
                return
            if mode == "reset":
                conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                tls.close()
                return
            body = self.PAGE if path.startswith("/game/") else b""
            status = b"200 OK" if body else b"404 Not Found"
            tls.sendall(b"HTTP/1.1 " + status + b"\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                        str(len(body)).encode() + b"\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n" + body)
            with self.lock:
                self.served.append(path)
            tls.close()
        except (ssl.SSLError, OSError):
            tls.close()

    def stop(self):
        self.stopped = True
        self.sock.close()
        with self.lock:
            for s in self.held:
                s.close()
        subprocess.run(["rm", "-rf", self.dir])


class FaultClient(clientrig.Client):
    """The program with a config.ini of the faulty platform."""

    def __init__(self, platform, certificate=None):
        self.folder = qvtest.ProgramFolder()
        with open(self.folder.path("config.ini"), "w", encoding="utf-8") as f:
            f.write(platform.config(certificate))
        self.inspect_dir = self.folder.path("inspect")
        os.makedirs(self.inspect_dir)
        self.folder.start(env={"QUELLVARN_INSPECT": self.inspect_dir})

    def page_error(self, classname, xid):
        node = self.control(classname, xid, "cef_control")
        return None if node is None else node.get("page_error", "")
