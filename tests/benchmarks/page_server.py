#!/usr/bin/env python3
"""The pages' server of the start-up measurements, on a loopback port of its
own: it answers the sample package's requests at once and tells a probe
when the request it waits for arrives.

    page_server.py

Binds 127.0.0.1 port 0 and prints "listening <port>" as its first line, so
the caller can package the sample for that port. Then it answers:

- the account interface (/api/user): the account name (type 1), the GM chat
  page (type 2) and the server name (no type), in the platform's JSON;
- the version text (/update/version.txt): "1.0", the sample's own version,
  so no update is downloaded;
- any other GET: a small page.

A probe connects and sends "WAIT <path prefix>"; the server answers
"armed" at once and, when the next HTTP request whose path starts with the
prefix has been read, "seen <path>". So the probe times the request on its
own clock, with nothing but the loopback's and this server's latency in it.
"""
import json
import socket
import socketserver
import sys
import threading

VERSION = b"1.0\r\n"


class Waiters:
    """Probes waiting for a request, each with its path prefix."""

    def __init__(self):
        self.lock = threading.Lock()
        self.waiting = []  # (prefix, event, [path])

    def add(self, prefix):
        entry = (prefix, threading.Event(), [])
        with self.lock:
            self.waiting.append(entry)
        return entry

    def remove(self, entry):
        with self.lock:
            if entry in self.waiting:
                self.waiting.remove(entry)

    def request_seen(self, path):
        with self.lock:
            for entry in list(self.waiting):
                prefix, event, seen = entry
                if path.startswith(prefix):
                    seen.append(path)
                    event.set()
                    self.waiting.remove(entry)


def query_value(path, name):
    query = path.partition("?")[2]
    for pair in query.split("&"):
        key, _, value = pair.partition("=")
        if key == name:
            return value
    return None


def reply_for(path, port):
    """Status line's code, content type and body for an HTTP GET of `path`."""
    if path.startswith("/api/user"):
        kind = query_value(path, "type")
        if kind == "1":
            value = {"errno": "0", "data": {"user_name": "player1"}}
        elif kind == "2":
            value = {"errno": "0", "data": {"gsurl": f"http://127.0.0.1:{port}/gm/chat"}}
        else:
            value = {"servername": "一区 星辰"}
        return "application/json; charset=utf-8", json.dumps(value, ensure_ascii=False).encode("utf-8")
    if path.startswith("/update/version.txt"):
        return "text/plain", VERSION
    return "text/html; charset=utf-8", b"<html><body><p>page</p></body></html>"


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        first = self.rfile.readline(65536).decode("latin-1").rstrip("\r\n")
        if first.startswith("WAIT "):
            self.wait(first[len("WAIT "):])
        elif first.startswith("GET "):
            self.get(first.split(" ")[1] if len(first.split(" ")) > 1 else "/")

    def wait(self, prefix):
        entry = self.server.waiters.add(prefix)
        try:
            self.wfile.write(b"armed\n")
            self.wfile.flush()
            # Until the request comes or the probe hangs up. The look for a
            # hang-up must not block: the word goes out the moment the
            # request is seen, not after a read's time-out.
            self.connection.setblocking(False)
            _, event, seen = entry
            while not event.wait(0.2):
                try:
                    if self.connection.recv(1, socket.MSG_PEEK) == b"":
                        return
                except BlockingIOError:
                    pass
            self.connection.setblocking(True)
            self.wfile.write(f"seen {seen[0]}\n".encode("latin-1"))
            self.wfile.flush()
        except OSError:
            pass
        finally:
            self.server.waiters.remove(entry)

    def get(self, path):
        # The request counts once its head has arrived, before the reply.
        while self.rfile.readline(65536) not in (b"\r\n", b"\n", b""):
            pass
        self.server.waiters.request_seen(path)
        print(f"GET {path}", file=sys.stderr, flush=True)  # the caller's log
        kind, body = reply_for(path, self.server.server_address[1])
        head = (f"HTTP/1.0 200 OK\r\nContent-Type: {kind}\r\nContent-Length: {len(body)}\r\n"
                "Connection: close\r\n\r\n").encode("latin-1")
        try:
            self.wfile.write(head + body)
        except OSError:
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = False

    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.waiters = Waiters()


def main():
    server = Server()
    print(f"listening {server.server_address[1]}", flush=True)
    sys.stdout.close()  # nothing else goes to the caller's pipe
    server.serve_forever()


if __name__ == "__main__":
    main()
