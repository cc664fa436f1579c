#!/usr/bin/env python3
"""Packages of the real Launcher.exe for the start-up tests.

    make_packages.py <Launcher.exe> <repository> <pack tool> <output folder>
    make_packages.py updates <Launcher.exe> <pack tool> <output folder>

good.exe is written by the deployer's pack tool; the broken ones are made by
hand, as no packer would write them. The sample's addresses of the demo
platform are turned to a port nobody listens on, so that a demo running
beside the tests never answers them.

The update packages name their update server's port, and signing fixes it
in them: "updates" takes a free loopback port, makes them for it (from the
deployment the first form made) and then writes the port into
update-port.txt beside them, where the self-update tests read the port
their server must bind.
"""
import io
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import zipfile
import zlib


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
    point_away_from_the_demo(os.path.join(deployment, "config", "cg.txt"))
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
    make_game_package(launcher, deployment, pack, out)
    make_plainer_packages(launcher, deployment, pack, out)
    make_document_mode_packages(launcher, deployment, pack, out)
    make_game_header_packages(launcher, deployment, out)
    make_broken_packages(write, deployment)


# The demo platform's address in the sample, and one where nothing answers:
# nothing listens on port 1 here, so every request there is refused at once.
DEMO_PLATFORM = b"127.0.0.1:18080"
NOBODY = b"127.0.0.1:1"


def point_away_from_the_demo(settings):
    with open(settings, "rb") as f:
        text = f.read()
    text = text.replace(DEMO_PLATFORM, NOBODY)
    text = set_global_keys(text, {"port": NOBODY.split(b":")[1].decode()})
    with open(settings, "wb") as f:
        f.write(text)


def member_bytes(deployment):
    """The sample's members, by name, as zip_of packs them."""
    folder = os.path.join(deployment, "config")
    members = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            members["config/" + name] = f.read()
    return members


def zip_members(members, method=zipfile.ZIP_DEFLATED):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", method) as z:
        for name, content in members:
            z.writestr(name, content)
    return data.getvalue()


def declaring_zip64(members, huge, declared):
    """An archive whose member `huge` declares `declared` bytes in a ZIP64
    field of its central entry (and its local header), whatever its data."""
    out, directory = b"", b""
    for name, content in members:
        name = name.encode()
        data = zlib.compress(content, 9)[2:-4]  # raw deflate
        crc = zlib.crc32(content)
        local = len(out)
        big = name.decode() == huge
        sizes = struct.pack("<II", 0xFFFFFFFF, 0xFFFFFFFF) if big else struct.pack("<II", len(data), len(content))
        out += struct.pack("<IHHHHHI", 0x04034B50, 45, 0, 8, 0, 0, crc) + sizes
        out += struct.pack("<HH", len(name), 0) + name + data
        extra = struct.pack("<HHQQ", 1, 16, declared, len(data)) if big else b""
        directory += struct.pack("<IHHHHHHI", 0x02014B50, 45, 45, 0, 8, 0, 0, crc) + sizes
        directory += struct.pack("<HHHHHII", len(name), len(extra), 0, 0, 0, 0, local) + name + extra
    return out + directory + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members),
                                         len(directory), len(out), 0)


def make_broken_packages(write, deployment):
    """The broken-package table of the start-up tests: broken-<case>.exe."""
    members = member_bytes(deployment)
    good = zip_members(sorted(members.items()))

    # Cut at each field of the end-of-directory record, inside the central
    # directory and inside the first local header.
    end = good.rfind(b"PK\x05\x06")
    directory = struct.unpack_from("<I", good, end + 16)[0]
    fields = {"signature": 0, "disk": 4, "directory-disk": 6, "disk-entries": 8, "entries": 10,
              "directory-size": 12, "directory-offset": 16, "comment-length": 20}
    for field, offset in fields.items():
        write(f"broken-cut-end-{field}.exe", good[:end + offset])
    write("broken-cut-central-directory.exe", good[:directory + 23])
    write("broken-cut-local-header.exe", good[:10])

    # Sizes and counts beyond reason.
    ordered = sorted(members.items())
    write("broken-huge-settings.exe", declaring_zip64(ordered, "config/cg.txt", 1 << 62))
    write("broken-huge-background.exe", declaring_zip64(ordered, "config/main1.png", 1 << 62))
    bomb = dict(members)
    bomb["config/main1.png"] = bytes(256 << 20)  # 256 MiB of zeros, about 250 KiB deflated
    write("broken-bomb-background.exe", zip_members(sorted(bomb.items())))
    long_name = ordered + [("config/" + "n" * (65535 - len("config/")), b"a long name")]
    write("broken-long-name.exe", zip_members(long_name))
    many = ordered + [(f"extra/{n:05}.txt", b"x") for n in range(5000)]
    write("broken-many-members.exe", zip_members(many))

    # Settings and pictures that are not what they claim.
    text = members["config/cg.txt"]
    utf16 = dict(members)
    utf16["config/cg.txt"] = b"\xff\xfe" + text.decode("gbk").encode("utf-16-le")
    write("broken-settings-utf16.exe", zip_members(sorted(utf16.items())))
    utf8 = dict(members)
    utf8["config/cg.txt"] = text.decode("gbk").encode("utf-8")
    write("broken-settings-utf8.exe", zip_members(sorted(utf8.items())))
    # Titles that name no usable shortcut file: the start goes on without one.
    for case, title in (("empty", b""), ("unfit", b"a<b>|c?")):
        titled = dict(members)
        titled["config/cg.txt"] = re.sub(rb"\ntitle=[^\r\n]*", b"\ntitle=" + title, text, count=1)
        write(f"broken-title-{case}.exe", zip_members(sorted(titled.items())))
    for member, case in (("config/main1.png", "background"), ("config/1_n.png", "button")):
        fake = dict(members)
        fake[member] = b"this is no picture\r\n" * 40
        write(f"broken-text-as-{case}.exe", zip_members(sorted(fake.items())))
    # A background of another format than PNG (a plain 640 x 420 bitmap):
    # no header tells its size, so it decodes before the launcher is made.
    width, height = 640, 420
    row = bytes((40, 30, 20)) * width  # blue, green, red; 1920 bytes, no padding
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(row) * height, 2835, 2835, 0, 0)
    bmp = dict(members)
    bmp["config/main1.png"] = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(row) * height, 0, 0, 14 + len(info)) \
        + info + row * height
    write("bmp-background.exe", zip_members(sorted(bmp.items())))
    # A background whose header (and so its size) reads, but whose pixels
    # are cut short.
    cut = dict(members)
    cut["config/main1.png"] = members["config/main1.png"][:200]
    write("broken-cut-background.exe", zip_members(sorted(cut.items())))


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


PLAINER_LINKS = b"""[link1]
type=1
x=24
y=236
url=http://127.0.0.1:1/home

[link2]
type=3
x=440
y=8
url=_blank

[link3]
type=4
x=150
y=40
width=300
height=230
url=http://127.0.0.1:1/login

""".replace(b"\n", b"\r\n")


# The plainer game window's sprite sheet: frame pieces of other sizes (a
# 40-pixel band, side pieces 6 and 10 pixels wide, a 6-pixel bottom) and
# buttons of 30 x 28 and 50-70 x 28 pixels, three states 2 pixels apart.
PLAINER_PIECES = [  # number, x, y, width, height, colour
    (1, 0, 0, 12, 40, "#2a4f3a"), (2, 14, 0, 20, 40, "#3c6e52"), (3, 36, 0, 12, 40, "#2a4f3a"),
    (4, 0, 44, 6, 20, "#567a40"), (5, 8, 44, 10, 20, "#7a5640"),
    (6, 20, 44, 6, 6, "#40567a"), (7, 28, 44, 20, 6, "#6a6a30"), (8, 50, 44, 10, 6, "#7a4056"),
]
PLAINER_BUTTON_PICTURES = [  # number, x, y, width, normal colour
    (9, 0, 70, 30, "#b03030"), (10, 32, 70, 30, "#3070b0"), (11, 64, 70, 30, "#30b070"),
    (12, 96, 70, 30, "#b0b030"), (13, 128, 70, 30, "#7030b0"), (14, 160, 70, 30, "#30b0b0"),
    (19, 192, 70, 30, "#b07030"), (15, 0, 170, 70, "#405080"), (16, 72, 170, 60, "#804050"),
    (17, 134, 170, 50, "#508040"), (18, 186, 170, 64, "#606060"), (20, 252, 170, 60, "#805020"),
]
PLAINER_BUTTON_HEIGHT = 28
PLAINER_INTERVAL = 2


def plainer_sheet_arguments():
    """convert's arguments drawing the sheet: each piece a fill with a
    lighter stripe at its top left, so that a swapped or moved piece shows;
    each button state the same fill with a bar across it in a shade of
    its own (normal: grey, pressed: dark, hover: light)."""
    arguments = ["-size", "320x270", "xc:none"]
    for _, x, y, w, h, colour in PLAINER_PIECES:
        arguments += ["-fill", colour, "-draw", f"rectangle {x},{y} {x + w - 1},{y + h - 1}",
                      "-fill", "#e0e0c0", "-draw", f"rectangle {x},{y} {x + w // 3},{y + h // 3}"]
    for _, x, y, w, colour in PLAINER_BUTTON_PICTURES:
        for state in range(3):
            top = y + state * (PLAINER_BUTTON_HEIGHT + PLAINER_INTERVAL)
            bottom = top + PLAINER_BUTTON_HEIGHT - 1
            fill = ("#d0d0d0", "#202020", "#f0f0f0")[state]
            arguments += ["-fill", colour, "-draw", f"rectangle {x},{top} {x + w - 1},{bottom}",
                          "-fill", fill, "-draw", f"rectangle {x + 3},{top + 3} {x + w - 4},{top + 5}"]
    return arguments


def plainer_game_sections(sample):
    """The [gamePic] and [gamebutton] sections of the plainer game window:
    seven buttons at places of their own, two with captions (the sample's
    texts, in its code page) in colours of their own."""
    def title_of(section):
        start = sample.index(section)
        return re.search(rb"^title=([^\r\n]*)", sample[start:], re.M).group(1)

    lines = []
    for number, x, y, w, h, _ in PLAINER_PIECES:
        lines += [f"[gamePic{number}]", f"x={x}", f"y={y}", f"width={w}", f"height={h}", "count=1", ""]
    for number, x, y, w, _ in PLAINER_BUTTON_PICTURES:
        lines += [f"[gamePic{number}]", f"x={x}", f"y={y}", f"width={w}", f"height={PLAINER_BUTTON_HEIGHT}",
                  f"interval={PLAINER_INTERVAL}", "count=3", ""]
    buttons = [  # type, x, y, picture, extra lines
        (5, -38, 6, 9, []), (6, -72, 6, 10, []), (10, -72, 6, 13, []), (11, -106, 6, 14, []),
        (15, -180, 8, 17, [b"title=" + title_of(b"[gamebutton7]"), b"color=65280"]),
        (1, -260, 8, 15, [b"title=" + title_of(b"[gamebutton10]"), b"color=255",
                         b"url=http://127.0.0.1:1/home"]),
        (13, 360, 6, 19, []),
    ]
    text = "\r\n".join(lines).encode()
    for index, (kind, x, y, picture, extra) in enumerate(buttons, 1):
        text += f"[gamebutton{index}]\r\ntype={kind}\r\nx={x}\r\ny={y}\r\nimage={picture}\r\n".encode()
        text += b"".join(line + b"\r\n" for line in extra) + b"\r\n"
    return text, len(buttons)


def make_plainer_packages(launcher, deployment, pack, out):
    """plainer.exe: a launcher of another size (480 x 300), a plain
    background without a logo, one link button, a close button and the web
    area; plainer-game.exe: its game window at once (firstUrl), with a
    small logo, a minimum size, a sprite sheet and seven buttons of its own. For the screen tests, so that
    they cannot pass by matching one skin."""
    folder = os.path.join(out, "deployment-plainer")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(deployment, folder)
    config = os.path.join(folder, "config")
    for name in os.listdir(config):
        if re.match(r"\d+_[ndo]\.png$", name):
            os.remove(os.path.join(config, name))

    def draw(name, *arguments):
        subprocess.run(["convert", *arguments, "png32:" + os.path.join(config, name)], check=True)

    draw("main1.png", "-size", "480x300", "gradient:#305070-#102030", "-alpha", "set",
         "-channel", "A", "-evaluate", "set", "100%", "+channel")
    for state, colour in (("n", "#c08040"), ("d", "#804020"), ("o", "#e0a060")):
        draw(f"1_{state}.png", "-size", "110x36", f"xc:{colour}", "-fill", "#fff0d0",
             "-draw", "rectangle 8,14 101,21")
        draw(f"2_{state}.png", "-size", "30x30", f"xc:{colour}", "-fill", "#fff0d0",
             "-draw", "rectangle 6,13 23,16")
    draw("logo.png", "-size", "40x20", "xc:#40a0c0")
    draw("style.png", *plainer_sheet_arguments())
    settings = os.path.join(config, "cg.txt")
    with open(settings, "rb") as f:
        text = f.read()
    start = text.index(b"[link1]")
    end = text.index(b"[menu1]")
    text = text[:start].replace(b"linkCount=7", b"linkCount=3") + PLAINER_LINKS + text[end:]
    sections, buttons = plainer_game_sections(text)
    start = text.index(b"[gamePic1]")
    end = text.index(b"[server1]")
    text = text[:start] + sections + text[end:]
    text = set_global_keys(text, {"minGameWidth": "800", "minGameHeight": "520", "logx": "4", "logy": "10",
                                  "htmlHeadHeight": "40", "titley": "12", "gameButtonCount": str(buttons)})
    with open(settings, "wb") as f:
        f.write(text)
    subprocess.run([pack, launcher, folder, os.path.join(out, "plainer.exe")], check=True,
                   stdout=subprocess.DEVNULL)
    game = set_global_keys(text, {"firstUrl": "http://127.0.0.1:1/game/play?skey=7&lang=zh"})
    with open(settings, "wb") as f:
        f.write(game)
    subprocess.run([pack, launcher, folder, os.path.join(out, "plainer-game.exe")], check=True,
                   stdout=subprocess.DEVNULL)
    with open(settings, "wb") as f:
        f.write(text)


def make_document_mode_packages(launcher, deployment, pack, out):
    """document-mode-launcher.exe (mode 8) starts at the launcher, whose web
    area is its first browser control; document-mode-game.exe (mode 11)
    opens the game window at once, like game.exe."""
    variants = {
        "document-mode-launcher.exe": {"documentMode": "8"},
        "document-mode-game.exe": {"documentMode": "11",
                                   "firstUrl": "http://127.0.0.1:1/game/play?skey=7&lang=zh"},
    }
    for name, values in variants.items():
        folder = os.path.join(out, "deployment-" + name[:-len(".exe")])
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(deployment, folder)
        settings = os.path.join(folder, "config", "cg.txt")
        with open(settings, "rb") as f:
            text = f.read()
        with open(settings, "wb") as f:
            f.write(set_global_keys(text, values))
        subprocess.run([pack, launcher, folder, os.path.join(out, name)], check=True, stdout=subprocess.DEVNULL)


def make_game_header_packages(launcher, deployment, out):
    """game-header-empty.exe: a launcher with no game-page text, which every
    address holds, the blank page's too (pack refuses any other text the
    blank page's address holds). pack refuses that one too, so the archive
    is appended here as the program reads it."""
    with open(launcher, "rb") as f:
        image = f.read()
    for name, header in (("game-header-empty.exe", ""),):
        folder = os.path.join(out, "deployment-" + name[:-len(".exe")])
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(deployment, folder)
        settings = os.path.join(folder, "config", "cg.txt")
        with open(settings, "rb") as f:
            text = f.read()
        with open(settings, "wb") as f:
            f.write(set_global_keys(text, {"gameheader": header}))
        with open(os.path.join(out, name), "wb") as f:
            f.write(image + zip_of(folder))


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


UPDATE_PORT_FILE = "update-port.txt"


def free_loopback_port():
    """A port that was free a moment ago: the system's choice for port 0.
    The test's server binds it again and fails loudly if it was taken since."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_updates(launcher, pack, out):
    port_file = os.path.join(out, UPDATE_PORT_FILE)
    if os.path.exists(port_file):
        os.remove(port_file)  # no port on record while the packages change
    port = free_loopback_port()
    make_update_packages(launcher, os.path.join(out, "deployment"), pack, out, port)
    with open(port_file, "w") as f:
        f.write(str(port))
    print(f"update packages made for 127.0.0.1:{port}")


def sign(certificate, source, signed, *extra):
    """Signs `source` as `signed` with `certificate` (its .crt and .key
    paths); `extra` are further osslsigncode arguments (a timestamp's)."""
    crt, key = certificate
    if os.path.exists(signed):
        os.remove(signed)
    subprocess.run(["osslsigncode", "sign", "-certs", crt, "-key", key, "-h", "sha256", *extra,
                    "-in", source, "-out", signed], check=True, stdout=subprocess.DEVNULL)


def make_update_packages(launcher, deployment, pack, out, port):
    """Packages that check 127.0.0.1:<port> for updates, signed by two
    throwaway certificates made here, and unsigned."""
    certificates = {}
    for name in ("a", "b"):
        key, crt = (os.path.join(out, f"throwaway-{name}.{ext}") for ext in ("key", "crt"))
        if not os.path.exists(crt):
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                            "-out", crt, "-days", "3650", "-subj", f"/CN=Throwaway signer {name.upper()}"],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        certificates[name] = (crt, key)

    # 0.9: an older version served as an update.
    for version in ("0.9", "1.0", "2.0"):
        folder = os.path.join(out, f"deployment-{version}")
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(deployment, folder)
        settings = os.path.join(folder, "config", "cg.txt")
        with open(settings, "rb") as f:
            text = f.read()
        text = set_global_keys(text, {"server": "127.0.0.1", "port": str(port),
                                      "versionUrl": "/version.txt", "exeUrl": "/Launcher.exe",
                                      "version": version})
        with open(settings, "wb") as f:
            f.write(text)
        unsigned = os.path.join(out, f"update-{version}-unsigned.exe")
        subprocess.run([pack, launcher, folder, unsigned], check=True, stdout=subprocess.DEVNULL)
        for name, certificate in certificates.items():
            sign(certificate, unsigned, os.path.join(out, f"update-{version}-{name}.exe"))

    # 2.0 countersigned by a timestamp authority of its own (osslsigncode
    # stamps with it locally, no server needed), for pack --list.
    tsa_key, tsa_crt = (os.path.join(out, f"throwaway-tsa.{ext}") for ext in ("key", "crt"))
    if not os.path.exists(tsa_crt):
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", tsa_key,
                        "-out", tsa_crt, "-days", "3650", "-subj", "/CN=Throwaway timestamps",
                        "-addext", "basicConstraints=CA:FALSE", "-addext", "keyUsage=critical,digitalSignature",
                        "-addext", "extendedKeyUsage=critical,timeStamping"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    sign(certificates["a"], os.path.join(out, "update-2.0-unsigned.exe"),
         os.path.join(out, "update-2.0-a-timestamped.exe"), "-TSA-certs", tsa_crt, "-TSA-key", tsa_key)

    # 2.0 signed like the program but not for it: another game's package
    # (its gkey differs), and an executable whose headers name the other
    # machine (i686 for this x86_64 client).
    folder = os.path.join(out, "deployment-2.0-other-game")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.join(out, "deployment-2.0"), folder)
    settings = os.path.join(folder, "config", "cg.txt")
    with open(settings, "rb") as f:
        text = f.read()
    with open(settings, "wb") as f:
        f.write(set_global_keys(text, {"gkey": "another-game"}))
    unsigned = os.path.join(out, "update-2.0-other-game-unsigned.exe")
    subprocess.run([pack, launcher, folder, unsigned], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(out, "update-2.0-unsigned.exe"), "rb") as f:
        image = bytearray(f.read())
    header = struct.unpack_from("<I", image, 0x3C)[0]
    struct.pack_into("<H", image, header + 4, 0x14C)
    other_machine = os.path.join(out, "update-2.0-other-machine-unsigned.exe")
    with open(other_machine, "wb") as f:
        f.write(image)
    for name, source in (("other-game", unsigned), ("other-machine", other_machine)):
        sign(certificates["a"], source, os.path.join(out, f"update-2.0-{name}-a.exe"))

    # 1.0 of a deployment that opens the game window at once (firstUrl):
    # its updates are kept for the next start.
    folder = os.path.join(out, "deployment-1.0-first-url")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.join(out, "deployment-1.0"), folder)
    settings = os.path.join(folder, "config", "cg.txt")
    with open(settings, "rb") as f:
        text = f.read()
    with open(settings, "wb") as f:
        f.write(set_global_keys(text, {"firstUrl": "http://127.0.0.1:1/game/play?skey=7&lang=zh"}))
    unsigned = os.path.join(out, "update-1.0-first-url-unsigned.exe")
    subprocess.run([pack, launcher, folder, unsigned], check=True, stdout=subprocess.DEVNULL)
    sign(certificates["a"], unsigned, os.path.join(out, "update-1.0-first-url-a.exe"))

    # The program without any package, signed like the updates.
    sign(certificates["a"], launcher, os.path.join(out, "plain-a.exe"))


if __name__ == "__main__":
    if sys.argv[1] == "updates":
        make_updates(*sys.argv[2:])
    else:
        main(*sys.argv[1:])
