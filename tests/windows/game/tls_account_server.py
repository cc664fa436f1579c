#!/usr/bin/env python3
"""An account interface over TLS on 127.0.0.1 for the game tests, with a
throwaway certificate made here (the tests trust it inside their own Wine
prefix only).

    tls_account_server.py start <folder>   certificate, then the server in the background
    tls_account_server.py stop <folder>    ends the server started from <folder>

The server takes a free port of the system's choice and writes it to
<folder>/port once it listens; "start" fails unless that happens.
"""
import http.server
import os
import signal
import ssl
import subprocess
import sys
import time


class Account(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/api/?"):
            body = b'{"errno":"0","data":{"user_name":"tls-player"}}'
        else:
            body = b'{"servername":"TLS1"}'
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def start(folder):
    os.makedirs(folder, exist_ok=True)
    port_file = os.path.join(folder, "port")
    if os.path.exists(port_file):
        os.remove(port_file)
    key, pem, der = (os.path.join(folder, name) for name in ("key.pem", "cert.pem", "cert.der"))
    # Wine matches the host against DNS names: the address is given as one too.
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", pem,
                    "-days", "30", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=DNS:127.0.0.1,IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["openssl", "x509", "-in", pem, "-outform", "der", "-out", der], check=True)
    child = os.fork()
    if child:
        with open(os.path.join(folder, "server.pid"), "w") as f:
            f.write(str(child))
        wait_until_listening(child, port_file)
        return
    os.setsid()
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)
    server = http.server.HTTPServer(("127.0.0.1", 0), Account)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(pem, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    # Written whole under another name first: a reader never sees half a port.
    with open(port_file + ".new", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(port_file + ".new", port_file)
    server.serve_forever()


def wait_until_listening(child, port_file, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if os.path.exists(port_file):
            with open(port_file) as f:
                print(f"TLS account server listening on 127.0.0.1:{f.read()}")
            return
        ended, status = os.waitpid(child, os.WNOHANG)
        if ended:
            sys.exit(f"the TLS account server ended before it listened (status {status})")
        time.sleep(0.05)
    sys.exit(f"the TLS account server did not listen within {seconds} s")


def stop(folder):
    pid_file = os.path.join(folder, "server.pid")
    if os.path.exists(pid_file):
        with open(pid_file) as f:
            pid = int(f.read())
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.remove(pid_file)


if __name__ == "__main__":
    if sys.argv[1] == "start":
        start(sys.argv[2])
    else:
        stop(sys.argv[2])
