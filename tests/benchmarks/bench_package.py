#!/usr/bin/env python3
"""Points a copy of the sample deployment at the page server of the
start-up measurements (tests/benchmarks/page_server.py) on its port.

    bench_package.py <launcher|game> <port> <deployment folder>

Every address the program asks for at start goes to that server: the web
area's login page, the account interface and the update server (which
publishes the sample's own version, so nothing is downloaded). The "game"
kind also sets firstUrl, so the game window opens at once at the game page.
Prints the address of the page the package opens first, for the yardstick.
The keys are set whatever addresses the sample holds (a section that is
missing stops it), so a change to the sample leaves no request elsewhere.
"""
import re
import sys

LOGIN_PAGE = "/login"
GAME_PAGE = "/game/play?skey=s7&from=http://www.game.localhost/login"


def set_key(lines, section, key, value):
    """Sets key=value in every [section] the predicate accepts (a section
    name or a function of the section's lines); adds it when missing."""
    out, current, done = [], None, set()
    heads = [i for i, line in enumerate(lines) if re.match(r"^\s*\[.*\]\s*$", line)] + [len(lines)]
    for n, start in enumerate(heads[:-1]):
        name = lines[start].strip()[1:-1].strip().lower()
        body = lines[start + 1:heads[n + 1]]
        chosen = section(name, body) if callable(section) else name == section
        if chosen:
            replaced = False
            for i, line in enumerate(body):
                if re.match(rf"^\s*{re.escape(key)}\s*=", line, re.I):
                    body[i] = f"{key}={value}"
                    replaced = True
            if not replaced:
                body.insert(0, f"{key}={value}")
            done.add(name)
        out.append(lines[start])
        out.extend(body)
    if not done:
        raise SystemExit(f"bench_package: no section for {key}")
    return lines[:heads[0]] + out


def is_web_area(name, body):
    return name.startswith("link") and any(re.match(r"^\s*type\s*=\s*4\s*$", line, re.I) for line in body)


def main(kind, port, folder):
    path = f"{folder}/config/cg.txt"
    with open(path, "rb") as f:
        lines = f.read().decode("gbk").splitlines()
    base = f"http://127.0.0.1:{int(port)}"
    settings = {"urlplatform": f"{base}/api/user?sid=", "server": "127.0.0.1", "port": str(int(port)),
                "versionUrl": "/update/version.txt", "exeUrl": "/update/Launcher.exe", "version": "1.0",
                "firstUrl": base + GAME_PAGE if kind == "game" else ""}
    for key, value in settings.items():
        lines = set_key(lines, "global", key, value)
    lines = set_key(lines, is_web_area, "url", base + LOGIN_PAGE)
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("gbk"))
    print(settings["firstUrl"] or base + LOGIN_PAGE)


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("launcher", "game"):
        raise SystemExit(__doc__)
    main(*sys.argv[1:])
