#!/usr/bin/env python3
"""Packages of the real Launcher.exe for the start-up tests.

    make_packages.py <Launcher.exe> <repository> <pack tool> <output folder>

good.exe is written by the deployer's pack tool; the broken ones are made by
hand, as no packer would write them.
"""
import io
import os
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
    subprocess.run([pack, launcher, deployment, os.path.join(out, "good.exe")], check=True,
                   stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main(*sys.argv[1:])
