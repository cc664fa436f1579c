#!/usr/bin/env python3
"""Packages of the real Launcher.exe for the start-up tests.

    make_packages.py <Launcher.exe> <repository> <pack tool> <output folder>

good.exe is written by the deployer's pack tool; the broken ones are made by
hand, as no packer would write them.
"""
import io
import os
import re
import shutil
import subprocess
import sys
import zipfile


def zip_of(folder, skip=(), replace=None):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        for name in sorted(os.listdir(os.path.join(folder, "config"))):
            member = "config/" + name
            if member in skip:
                continue
            with open(os.path.join(folder, member), "rb") as f:
                content = f.read()
            if replace and member in replace:
                content = content.replace(*replace[member])
            z.writestr(member, content)
    return data.getvalue()


def main(launcher, repo, pack, out):
    os.makedirs(out, exist_ok=True)
    deployment = os.path.join(out, "deployment")
    subprocess.run([sys.executable, os.path.join(repo, "demo", "make_skins.py"),
                    os.path.join(repo, "demo", "deployment"), deployment], check=True)
    with open(launcher, "rb") as f:
        image = f.read()

    def write(name, appended):
        with open(os.path.join(out, name), "wb") as f:
            f.write(image + appended)

    write("plain.exe", b"")
    write("junk.exe", bytes((i * 7 + 3) & 0xFF for i in range(4096)))
    write("no-ini.exe", zip_of(deployment, skip={"config/cg.txt"}))
    write("no-links.exe", zip_of(deployment, replace={"config/cg.txt": (b"linkCount=7", b"linkCount=0")}))
    write("no-background.exe", zip_of(deployment, skip={"config/main1.png"}))
    write("no-logo.exe", zip_of(deployment, skip={"config/logo.png"}))
    subprocess.run([pack, launcher, deployment, os.path.join(out, "good.exe")], check=True,
                   stdout=subprocess.DEVNULL)
    make_update_packages(launcher, deployment, pack, out)
    make_game_package(launcher, deployment, pack, out)


def make_game_package(launcher, deployment, pack, out):
    """game.exe opens the game window at once (firstUrl); its page goes
    nowhere (nothing listens on port 1) and it has no account interface."""
    folder = os.path.join(out, "deployment-game")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(deployment, folder)
    settings = os.path.join(folder, "config", "cg.txt")
    with open(settings, "rb") as f:
        text = f.read()
    text = text.replace(b"firstUrl=\r\n", b"firstUrl=http://127.0.0.1:1/game/play?skey=7&lang=zh\r\n", 1)
    with open(settings, "wb") as f:
        f.write(text)
    subprocess.run([pack, launcher, folder, os.path.join(out, "game.exe")], check=True, stdout=subprocess.DEVNULL)


def set_global_keys(text, values):
    """The settings text with these [global] keys set: an existing line of
    the key is replaced, a missing key is added after the section's head."""
    for key, value in values.items():
        line = f"{key}={value}".encode()
        pattern = re.compile(rb"^" + re.escape(key.encode()) + rb"=[^\r\n]*", re.M)
        if pattern.search(text):
            text = pattern.sub(lambda _: line, text, count=1)
        else:
            text = text.replace(b"[global]\r\n", b"[global]\r\n" + line + b"\r\n", 1)
    return text


# The self-update tests' update server listens on this loopback port.
UPDATE_PORT = 47181


def make_update_packages(launcher, deployment, pack, out):
    """Packages that check 127.0.0.1:UPDATE_PORT for updates, signed by two
    throwaway certificates made here, and unsigned."""
    certificates = {}
    for name in ("a", "b"):
        key, crt = (os.path.join(out, f"throwaway-{name}.{ext}") for ext in ("key", "crt"))
        if not os.path.exists(crt):
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                            "-out", crt, "-days", "3650", "-subj", f"/CN=Throwaway signer {name.upper()}"],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        certificates[name] = (crt, key)

    for version in ("1.0", "2.0"):
        folder = os.path.join(out, f"deployment-{version}")
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(deployment, folder)
        settings = os.path.join(folder, "config", "cg.txt")
        with open(settings, "rb") as f:
            text = f.read()
        text = set_global_keys(text, {"server": "127.0.0.1", "port": str(UPDATE_PORT),
                                      "versionUrl": "/version.txt", "exeUrl": "/Launcher.exe",
                                      "version": version})
        with open(settings, "wb") as f:
            f.write(text)
        unsigned = os.path.join(out, f"update-{version}-unsigned.exe")
        subprocess.run([pack, launcher, folder, unsigned], check=True, stdout=subprocess.DEVNULL)
        for name, (crt, key) in certificates.items():
            signed = os.path.join(out, f"update-{version}-{name}.exe")
            if os.path.exists(signed):
                os.remove(signed)
            subprocess.run(["osslsigncode", "sign", "-certs", crt, "-key", key, "-h", "sha256",
                            "-in", unsigned, "-out", signed], check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main(*sys.argv[1:])
