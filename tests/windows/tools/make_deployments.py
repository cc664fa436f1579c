#!/usr/bin/env python3
"""Deployments for the tests of pack.exe, made from the sample.

    make_deployments.py <repository> <output folder>

gbk/        the sample as it is (settings saved in GBK)
utf8/       the same, settings saved as UTF-8
utf8-mark/  the same, settings saved as UTF-8 with a byte-order mark
部署/        the sample under a folder name outside the ANSI code pages' common ground
unreadable/ settings whose title line is neither GBK nor UTF-8 (its number in
            unreadable-line.txt)
jpeg-logo/  the logo is a JPEG under its .png name (the program's decoder reads it)
broken-sheet/ the sprite sheet cut short
jpeg-sheet/ the sprite sheet a JPEG of half its size: its pieces lie outside it
bmp-background/ the launcher background a BMP
rle-background/ the launcher background a BMP of 256 colours, its rows run-length encoded
gif-cut-sheet/ the sprite sheet a GIF cut short
unknown-key/ a mistyped key in [global]
narrow-caption/ captions wider than their buttons: "清理缓存" on the 46-pixel refresh
            button, "Customer service" on a 64-pixel one
missing-pictures/ link3's normal picture and the logo missing, the close button's
            pictures beyond the sprite sheet (previews mark their places)
cluttered/  a signing key, an editor's backup and a repository beside the deployment;
            in config/ a DER key and a key as openssl pkcs12 -nodes prints it, under
            harmless names
linked/     links out of the folder: a picture to a file of linked-outside/, a folder
            to linked-outside/ itself (Wine shows Unix links to pack.exe as
            Windows shows its links)
Both builds of pack validate these as tests/tools/deployment_cases.txt says.
"""
import os
import shutil
import subprocess
import sys


def main(repo, out):
    shutil.rmtree(out, ignore_errors=True)
    sample = os.path.join(out, "gbk")
    subprocess.run([sys.executable, os.path.join(repo, "demo", "make_skins.py"),
                    os.path.join(repo, "demo", "deployment"), sample], check=True, stdout=subprocess.DEVNULL)
    settings = os.path.join("config", "cg.txt")
    with open(os.path.join(sample, settings), "rb") as f:
        gbk = f.read()

    def variant(name, text=None):
        folder = os.path.join(out, name)
        shutil.copytree(sample, folder)
        if text is not None:
            with open(os.path.join(folder, settings), "wb") as f:
                f.write(text)
        return folder

    utf8 = gbk.decode("gbk").encode("utf-8")
    assert utf8 != gbk
    variant("utf8", utf8)
    variant("utf8-mark", b"\xef\xbb\xbf" + utf8)
    variant("部署")
    lines = gbk.split(b"\r\n")
    title = next(i for i, line in enumerate(lines) if line.startswith(b"title="))
    lines[title] = b"title=\xff\xfe"
    variant("unreadable", b"\r\n".join(lines))
    with open(os.path.join(out, "unreadable-line.txt"), "w") as f:
        f.write(str(title + 1))
    jpeg = variant("jpeg-logo")
    logo = os.path.join(jpeg, "config", "logo.png")
    subprocess.run(["convert", logo, "jpeg:" + logo + ".jpg"], check=True)
    os.replace(logo + ".jpg", logo)
    sheet = os.path.join(variant("broken-sheet"), "config", "style.png")
    with open(sheet, "r+b") as f:
        f.truncate(200)
    sheet = os.path.join(variant("jpeg-sheet"), "config", "style.png")
    subprocess.run(["convert", sheet, "-resize", "50%", "jpeg:" + sheet], check=True)
    background = os.path.join(variant("bmp-background"), "config", "main1.png")
    subprocess.run(["convert", background, "bmp3:" + background], check=True)
    background = os.path.join(variant("rle-background"), "config", "main1.png")
    subprocess.run(["convert", background, "-colors", "256", "-type", "Palette", "-compress", "RLE",
                    "bmp3:" + background], check=True)
    with open(background, "rb") as f:
        assert f.read(34)[30] == 1, "BI_RLE8"
    sheet = os.path.join(variant("gif-cut-sheet"), "config", "style.png")
    subprocess.run(["convert", sheet, "gif:" + sheet], check=True)
    with open(sheet, "r+b") as f:
        f.truncate(300)
    variant("unknown-key", gbk.replace(b"[global]\r\n", b"[global]\r\ntitel=x\r\n", 1))
    narrow = gbk.replace("title=刷新\r\n".encode("gbk"), "title=清理缓存\r\n".encode("gbk"), 1)
    narrow = narrow.replace("title=客服\r\n".encode("gbk"), b"title=Customer service\r\n", 1)
    assert narrow.count("清理缓存".encode("gbk")) == gbk.count("清理缓存".encode("gbk")) + 1
    assert b"Customer service" in narrow
    variant("narrow-caption", narrow)
    lines = gbk.split(b"\r\n")
    close = lines.index(b"[gamePic9]")
    x = next(i for i in range(close, len(lines)) if lines[i].startswith(b"x="))
    missing = variant("missing-pictures", b"\r\n".join(lines[:x] + [b"x=1000"] + lines[x + 1:]))
    for name in ("3_n.png", "logo.png"):
        os.remove(os.path.join(missing, "config", name))
    cluttered = variant("cluttered")
    for name, content in (("signer.key", b"-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----\n"),
                          ("config/cg.txt~", b"[global]\r\n"), (".git/HEAD", b"ref: refs/heads/main\n")):
        path = os.path.join(cluttered, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
    # Made by openssl as a deployer's tools make them.
    key, certificate, bundle = (os.path.join(out, "cluttered-" + n) for n in ("key.pem", "cert.pem", "bundle.p12"))
    config = os.path.join(cluttered, "config")
    for step in (["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", key,
                  "-out", certificate, "-subj", "/CN=pack", "-days", "1"],
                 ["pkey", "-in", key, "-outform", "DER", "-out", os.path.join(config, "data.bin")],
                 ["pkcs12", "-export", "-in", certificate, "-inkey", key, "-out", bundle, "-passout", "pass:x"],
                 ["pkcs12", "-in", bundle, "-nodes", "-passin", "pass:x", "-out", os.path.join(config, "exported.txt")]):
        subprocess.run(["openssl"] + step, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for made in (key, certificate, bundle):
        os.remove(made)
    linked = variant("linked")
    outside = os.path.join(out, "linked-outside")
    os.makedirs(outside)
    shutil.copy(os.path.join(sample, "config", "logo.png"), os.path.join(outside, "secret.png"))
    os.symlink(os.path.join("..", "..", "linked-outside", "secret.png"), os.path.join(linked, "config", "outside.png"))
    os.symlink(os.path.join("..", "linked-outside"), os.path.join(linked, "shared"))


if __name__ == "__main__":
    main(*sys.argv[1:])
