#!/usr/bin/env python3
"""The update server as deployers run it, for the end-to-end update test:
nginx (Debian's package) serving the folder `pack publish` writes, on a
free loopback port, with a configuration of this test's own.

    nginx_update_server.py start <folder> <Launcher.exe> <pack> <deployment>
    nginx_update_server.py stop <folder>

"start" starts nginx, then makes the packages of versions 1.0 and 2.0 for
its port (signed with a timestamp by throwaway certificates made here) and
publishes 2.0 with `pack publish` into the folder nginx serves. It leaves in
<folder>: "Launcher-1.0.exe" (the version the test installs), "published.exe"
(what pack publish wrote as the executable), "access.log" (nginx's, with
the headers it sent) and, last, "port". "stop" ends the nginx it started.
"""
import getpass
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from make_packages import set_global_keys  # noqa: E402

# What a deployer's configuration needs for the two files (the README shows
# the same lines): the executable's MIME type, and no caching of the
# version text, so a raised version reaches every client at once.
DEPLOYER_LINES = """
        types {
            application/vnd.microsoft.portable-executable exe;
            text/plain txt;
        }
        location = /update/version.txt {
            add_header Cache-Control "no-cache";
        }
"""

CONFIG = """daemon off;
user {user};
worker_processes 1;
pid {folder}/nginx.pid;
error_log {folder}/error.log;
events {{ worker_connections 64; }}
http {{
    log_format update escape=none '$request $status $body_bytes_sent '
                      'etag=$sent_http_etag last_modified="$sent_http_last_modified" '
                      'accept_ranges=$sent_http_accept_ranges content_type=$sent_http_content_type '
                      'cache_control="$sent_http_cache_control"';
    access_log {folder}/access.log update;
    client_body_temp_path {folder}/temp/body;
    proxy_temp_path {folder}/temp/proxy;
    fastcgi_temp_path {folder}/temp/fastcgi;
    uwsgi_temp_path {folder}/temp/uwsgi;
    scgi_temp_path {folder}/temp/scgi;
    server {{
        listen 127.0.0.1:{port};
        root {folder}/www;
{deployer_lines}
    }}
}}
"""


def free_loopback_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


def start_nginx(folder):
    """nginx on a port that was free a moment ago; another port if it was taken since."""
    os.makedirs(os.path.join(folder, "temp"), exist_ok=True)
    os.makedirs(os.path.join(folder, "www"), exist_ok=True)
    for attempt in range(5):
        port = free_loopback_port()
        config = os.path.join(folder, "nginx.conf")
        with open(config, "w") as f:
            f.write(CONFIG.format(folder=folder, port=port, user=getpass.getuser(), deployer_lines=DEPLOYER_LINES))
        with open(os.path.join(folder, "nginx.out"), "w") as out:
            nginx = subprocess.Popen(["/usr/sbin/nginx", "-p", folder, "-c", config, "-e",
                                      os.path.join(folder, "error.log")],
                                     stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                     start_new_session=True)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and nginx.poll() is None and not listening(port):
            time.sleep(0.05)
        if nginx.poll() is None and listening(port):
            with open(os.path.join(folder, "nginx.started"), "w") as f:
                f.write(str(nginx.pid))
            return port
        if nginx.poll() is None:
            nginx.kill()
        nginx.wait()
    with open(os.path.join(folder, "error.log")) as f:
        sys.exit("nginx did not start:\n" + f.read())


def make_certificates(folder):
    crt, key = os.path.join(folder, "signer.crt"), os.path.join(folder, "signer.key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", crt,
                    "-days", "30", "-subj", "/CN=Throwaway signer A"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    tsa_crt, tsa_key = os.path.join(folder, "tsa.crt"), os.path.join(folder, "tsa.key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", tsa_key, "-out", tsa_crt,
                    "-days", "30", "-subj", "/CN=Throwaway timestamps",
                    "-addext", "basicConstraints=CA:FALSE", "-addext", "keyUsage=critical,digitalSignature",
                    "-addext", "extendedKeyUsage=critical,timeStamping"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return ["-certs", crt, "-key", key, "-TSA-certs", tsa_crt, "-TSA-key", tsa_key]


def make_package(folder, launcher, pack, deployment, port, version, signing):
    copy = os.path.join(folder, f"deployment-{version}")
    shutil.copytree(deployment, copy)
    settings = os.path.join(copy, "config", "cg.txt")
    with open(settings, "rb") as f:
        text = f.read()
    text = set_global_keys(text, {"server": "127.0.0.1", "port": str(port), "versionUrl": "/update/version.txt",
                                  "exeUrl": "/update/Launcher.exe", "version": version})
    with open(settings, "wb") as f:
        f.write(text)
    unsigned = os.path.join(folder, f"Launcher-{version}-unsigned.exe")
    signed = os.path.join(folder, f"Launcher-{version}.exe")
    subprocess.run([pack, launcher, copy, unsigned], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["osslsigncode", "sign", *signing, "-h", "sha256", "-in", unsigned, "-out", signed],
                   check=True, stdout=subprocess.DEVNULL)
    return signed


def start(folder, launcher, pack, deployment):
    stop(folder)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    port = start_nginx(folder)
    try:
        publish(folder, launcher, pack, deployment, port)
    except BaseException:
        stop(folder)
        raise
    with open(os.path.join(folder, "port.new"), "w") as f:
        f.write(str(port))
    os.replace(os.path.join(folder, "port.new"), os.path.join(folder, "port"))
    print(f"nginx serves {folder}/www on 127.0.0.1:{port}")


def publish(folder, launcher, pack, deployment, port):
    signing = make_certificates(folder)
    make_package(folder, launcher, pack, deployment, port, "1.0", signing)
    newer = make_package(folder, launcher, pack, deployment, port, "2.0", signing)
    # The clients here are the x86_64 build, which Wine runs.
    published = subprocess.run([pack, "publish", newer, os.path.join(folder, "www"), "--machine", "x86_64"],
                               capture_output=True, text=True)
    print(published.stdout + published.stderr, end="")
    if published.returncode != 0 or "warning" in published.stderr:
        sys.exit("pack publish did not publish 2.0 cleanly")
    shutil.copyfile(os.path.join(folder, "www", "update", "Launcher.exe"), os.path.join(folder, "published.exe"))


def stop(folder):
    started = os.path.join(folder, "nginx.started")
    if not os.path.exists(started):
        return
    with open(started) as f:
        pid = int(f.read())
    try:
        os.kill(pid, signal.SIGTERM)  # nginx's fast stop; its workers end with it
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            os.kill(pid, 0)
            time.sleep(0.05)
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    os.remove(started)


if __name__ == "__main__":
    if sys.argv[1] == "start":
        start(*[os.path.abspath(a) for a in sys.argv[2:]])
    else:
        stop(os.path.abspath(sys.argv[2]))
