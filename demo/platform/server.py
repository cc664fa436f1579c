#!/usr/bin/env python3
"""The demo game platform: every counterpart the client talks to, on one
loopback port, from Python's standard library.

    server.py --deployment FOLDER [--port N] [--exe FILE] [--log FILE]

It reads the deployment's settings ("config/cg.txt", GBK) for the signing
key and the platform values, and serves:

  /login               the login page; its form leads to the game address
  /login/enter         redirects to the game address (gameheader, skey=, the login marker)
  /game/play?...       the game page: clientCallJs, isReady, window.external calls;
                       with server=N the game page of server N of the server list
                       (the sample's [server%d] urls: skey=, the login marker)
  /api/user?...        the account interface: type=1 account name, type=2 GM chat
                       page (both signed), otherwise the server name
  /gm/chat             the GM chat page: getGsName, getNewMsg
  /update/version.txt  the update server's version file
  /update/Launcher.exe the new executable (--exe)
  /control/serve?version=V&exe=FILE   what the update server serves from now on

Every request is logged, one line each, with what the platform made of it.
"""
import argparse
import hashlib
import json
import os
import re
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote

LOGIN_MARKER_HOST = "www.game.localhost"  # the client's CLIENT_LOGIN_HOST with a subdomain
SERVER_KEY = "7"
ACCOUNT_NAME = "玩家一号"
SERVER_NAME = "星辰一区"
# The game servers the server list panel switches between: number -> name,
# server key. The sample's [server%d] sections point at these.
SERVERS = {"1": ("一区 星辰", SERVER_KEY), "2": ("二区 银河", "8")}
GM_NAME = "客服小美"


def read_sections(deployment):
    """The sections of the deployment's cg.txt (GBK, INI syntax): name ->
    keys -> values, names and keys in lower case."""
    sections, section = {}, None
    with open(os.path.join(deployment, "config", "cg.txt"), "rb") as f:
        for raw in f.read().decode("gbk").splitlines():
            line = raw.strip()
            if not line or line.startswith((";", "#")):
                continue
            if line.startswith("["):
                section = sections.setdefault(line.strip("[] ").lower(), {})
            elif section is not None and "=" in line:
                key, value = line.split("=", 1)
                section[key.strip().lower()] = value.strip()
    return sections


def md5(text):
    return hashlib.md5(text.encode("gbk")).hexdigest()


def query_value(query, name):
    """A parameter of a query as the client sends it: values are not
    encoded, and the account requests hold two "?" (the interface address
    already ends with its server-key parameter)."""
    match = re.search(r"(?:^|[?&])" + re.escape(name) + r"=([^&]*)", query)
    return match.group(1) if match else None


class Platform:
    def __init__(self, settings, port, exe, log):
        self.settings = settings
        self.port = port
        self.version = settings.get("version", "1.0")
        self.exe = exe
        self.log = log
        self.lock = threading.Lock()

    def base(self):
        return f"http://127.0.0.1:{self.port}"

    def game_address(self):
        header = self.settings.get("gameheader", "/game/play")
        return (f"{self.base()}{header}?skey={SERVER_KEY}&from=http://{LOGIN_MARKER_HOST}/login")

    def server_address(self, number):
        """The game page of one server of the list: the server key ends with
        "&" (the client cuts it there) and the login marker follows, which
        lets the game window show the page after the switch."""
        header = self.settings.get("gameheader", "/game/play")
        key = SERVERS[number][1]
        return (f"{self.base()}{header}?server={number}&skey={key}&from=http://{LOGIN_MARKER_HOST}/login")

    def note(self, line):
        with self.lock:
            print(line, file=self.log, flush=True)

    def signature_ok(self, query, kind):
        """The client signs platform, gkey, skey, the request type and the
        deployment's key: md5("%s%s%s%s#%s")."""
        values = [query_value(query, k) or "" for k in ("platform", "gkey", "skey")]
        expected = md5("".join(values) + kind + "#" + self.settings.get("sign", ""))
        return query_value(query, "sign") == expected


class Handler(BaseHTTPRequestHandler):
    platform = None  # set by main
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass  # the platform's own log says more

    def send(self, status, body, kind="text/html; charset=utf-8", headers=()):
        data = body if isinstance(body, bytes) else body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def send_json(self, value):
        self.send(200, json.dumps(value, ensure_ascii=False), "application/json; charset=utf-8")

    def do_GET(self):
        p = self.platform
        path, _, query = self.path.partition("?")
        route = {
            "/": self.index, "/login": self.login, "/login/enter": self.enter,
            "/api/user": self.account, "/gm/chat": self.gm_chat,
            "/update/version.txt": self.version, "/update/Launcher.exe": self.executable,
            "/control/serve": self.control,
        }.get(path)
        if route is None and path == p.settings.get("gameheader", "/game/play"):
            route = self.game
        if route is None:
            p.note(f"GET {self.path} -> 404")
            self.send(404, "not found")
            return
        route(query)

    # --- Pages ---------------------------------------------------------------

    def index(self, query):
        self.platform.note(f"GET {self.path} -> index")
        self.send(200, page("星辰传说", '<p><a href="/login">登录</a></p>'))

    def login(self, query):
        after = " (after a log-out from the server list)" if query_value(query, "logout") == "1" else ""
        self.platform.note(f"GET {self.path} -> login page{after}")
        self.send(200, page("登录", """
<form action="/login/enter" method="get">
  <p>账号 <input name="user" value="player1"></p>
  <p>密码 <input name="password" type="password" value="secret"></p>
  <p><button type="submit">进入游戏</button></p>
</form>"""))

    def enter(self, query):
        address = self.platform.game_address()
        self.platform.note(f"GET {self.path} -> login accepted, off to the game: {address}")
        self.send(302, "", headers=[("Location", address)])

    def game(self, query):
        p = self.platform
        number = query_value(query, "server")
        if number is None:
            p.note(f"GET {self.path} -> game page")
            title = "游戏"
        elif number in SERVERS:
            name, key = SERVERS[number]
            p.note(f"GET {self.path} -> game page of server {number} ({name}, skey {key}) from the server list")
            title = f"游戏 - {name}"
        else:
            p.note(f"GET {self.path} -> 404 (no server {number})")
            self.send(404, "no such server")
            return
        self.send(200, page(title, """
<p id="status">游戏载入中</p>
<script>
  function clientCallJs(code, x, y, shift) {
    document.getElementById("status").innerText = "right button " + code + " at " + x + "," + y + " shift " + shift;
  }
  function isReady() { return true; }
  window.onload = function () {
    window.external.Is360Game();
    window.external.JsCallClient("6", "欢迎回来");
    window.external.JsCallClient("4", "http://127.0.0.1:%d/service?from=game;lang=zh");
  };
</script>""" % self.platform.port))

    def gm_chat(self, query):
        self.platform.note(f"GET {self.path} -> GM chat page")
        self.send(200, page("GM", """
<p>%s 在线</p>
<script>
  window.onload = function () {
    window.external.getGsName("%s");
    setTimeout(function () { window.external.getNewMsg(); }, 3000);
  };
</script>""" % (GM_NAME, GM_NAME)))

    # --- Account interface ------------------------------------------------------

    def account(self, query):
        p = self.platform
        kind = query_value(query, "type")
        if kind in ("1", "2"):
            if not p.signature_ok(query, kind):
                p.note(f"GET {self.path} -> type {kind} REFUSED: signature does not match")
                self.send_json({"errno": "1001", "error": "sign error"})
                return
            skey = query_value(query, "skey")
            if kind == "1":
                p.note(f"GET {self.path} -> account name for skey {skey} (signature ok): {ACCOUNT_NAME}")
                self.send_json({"errno": "0", "data": {"user_name": ACCOUNT_NAME}})
            else:
                gm = f"{p.base()}/gm/chat"
                p.note(f"GET {self.path} -> GM chat page for skey {skey} (signature ok): {gm}")
                self.send_json({"errno": "0", "data": {"gsurl": gm}})
            return
        # The server-name request: the interface address and the raw server key.
        p.note(f"GET {self.path} -> server name: {SERVER_NAME}")
        self.send_json({"servername": SERVER_NAME})

    # --- Update server -----------------------------------------------------------

    def version(self, query):
        p = self.platform
        p.note(f"GET {self.path} -> version {p.version}")
        self.send(200, p.version + "\r\n", "text/plain")

    def executable(self, query):
        p = self.platform
        if not p.exe or not os.path.exists(p.exe):
            p.note(f"GET {self.path} -> 404 (no executable to serve)")
            self.send(404, "no executable")
            return
        with open(p.exe, "rb") as f:
            data = f.read()
        p.note(f"GET {self.path} -> {os.path.basename(p.exe)} ({len(data)} bytes)")
        self.send(200, data, "application/octet-stream")

    def control(self, query):
        p = self.platform
        version, exe = query_value(query, "version"), query_value(query, "exe")
        if version:
            p.version = unquote(version)
        if exe is not None:
            p.exe = unquote(exe)
        p.note(f"GET {self.path} -> now serving version {p.version}, {p.exe or 'no executable'}")
        self.send(200, "ok", "text/plain")


def page(title, body):
    return f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{title}</title>
<style>body {{ background: #1b1333; color: #f0e6ff; font-family: sans-serif; }}</style>
</head><body><h1>{title}</h1>{body}</body></html>"""


def note_server_list(platform, sections):
    """Whether each server of the deployment's server list is a game page
    this platform serves (the address it would give that server)."""
    count = re.match(r"[+-]?\d*", sections.get("global", {}).get("servercount", "")).group()  # as atoi reads it
    for number in range(1, int(count) + 1 if count.lstrip("+-") else 1):
        entry = sections.get(f"server{number}", {})
        url = entry.get("url", "")
        served = [n for n in SERVERS if platform.server_address(n) == url]
        verdict = f"game page of server {served[0]}" if served else "NOT a game page of this platform"
        platform.note(f"server list [server{number}] {entry.get('name', '')}: {url} -> {verdict}")


def main():
    parser = argparse.ArgumentParser(description="The demo game platform.")
    parser.add_argument("--deployment", required=True, help="deployment folder (config/cg.txt)")
    parser.add_argument("--port", type=int, default=18080)
    parser.add_argument("--exe", default="", help="the executable the update server serves")
    parser.add_argument("--log", default="", help="append the request log here (default: stdout)")
    parser.add_argument("--port-file", default="", help="write the port here once listening")
    args = parser.parse_args()

    log = open(args.log, "a", encoding="utf-8") if args.log else sys.stdout
    sections = read_sections(args.deployment)
    Handler.platform = Platform(sections.get("global", {}), args.port, args.exe, log)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    Handler.platform.port = server.server_address[1]
    if args.port_file:
        with open(args.port_file, "w") as f:
            f.write(str(Handler.platform.port))
    Handler.platform.note(f"platform listening on {Handler.platform.base()}")
    note_server_list(Handler.platform, sections)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
