#!/usr/bin/env bash
# The 32-bit release under 32-bit Wine. This machine's kernel runs no
# 32-bit code, so it runs in a whole x86_64 virtual machine (qemu, software
# emulation) booting Debian 12's own kernel, which does. Nothing 32-bit is
# installed on this machine or run by it: the guest's root is made by
# debootstrap, and its packages (32-bit Wine among them) are installed into
# it through chroot, where dpkg only unpacks them.
#   scripts/vm32.sh image        make the guest's disk, with a win32 Wine prefix
#                                made in its first boot (kept in .deps/vm32)
#   scripts/vm32.sh road [out [build]]
#                                the i686 build (build/i686, a folder of the
#                                worktree) along the demo's road in the
#                                guest; its pictures and logs in out
#                                (build/demo32)
#   scripts/vm32.sh job NAME OUT [seconds]
#                                boot the guest with scripts/vm32-job.sh NAME
#                                as its first process; OUT is shared with it
# Exits 77 (skipped) where this machine cannot make or boot the guest:
# not an x86_64 machine, or neither root nor a disk made earlier.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
vm="$here/.deps/vm32"
root="$vm/root" disk="$vm/disk.img"

# What goes into the guest. A change of this list or of the steps below
# (raise the recipe's number) makes the root anew.
recipe=2
guest_packages=(
  linux-image-amd64 initramfs-tools kmod iproute2
  wine wine32:i386 xvfb fonts-wqy-microhei locales
  # The demo platform. The packages and their signatures are made on this
  # machine and handed in: no native tool of this machine runs in the guest.
  python3
)
recipe_key="$recipe ${guest_packages[*]}"

skip() { echo "vm32: SKIPPED: $*"; exit 77; }
seconds_since() { echo "$(( $(date +%s) - $1 ))"; }
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo -n "$@"; fi; }

# Where the guest cannot be made or booted here, the run is skipped (a
# disk made earlier boots without root); a missing tool is a failure, as
# scripts/install.sh installs them.
can_run_guest() {
  [ "$(uname -m)" = x86_64 ] || skip "the guest is an x86_64 machine; this one is $(uname -m)"
  missing qemu-system-x86_64
  disk_ready && return 0
  [ "$(id -u)" = 0 ] || sudo -n true 2>/dev/null || skip "making the guest's root needs root (debootstrap, chroot)"
  missing debootstrap
}
missing() { # command
  command -v "$1" >/dev/null || { echo "vm32: FAILED: $1 is not installed (scripts/install.sh)"; exit 1; }
}

# Debian's mirror, as this machine's apt uses it.
mirror() {
  local uri
  uri="$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)"
  [ -n "$uri" ] || uri="$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)"
  [ -n "$uri" ] || { echo "vm32: FAILED: no Debian mirror in this machine's apt sources" >&2; return 1; }
  echo "$uri"
}

# The guest's first process: the system's mounts, the two shares (the
# worktree read-only as /src, the results folder as /out), then the job
# the kernel's command line names (vm32job=), with a time limit, then off.
guest_init() {
  cat <<'INIT'
#!/bin/sh
PATH=/usr/sbin:/usr/bin:/sbin:/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /run
mount -t tmpfs tmpfs /tmp
hostname vm32
# The platform and the program talk over the loopback network.
ip link set lo up
modprobe 9pnet_virtio
modprobe 9p
mkdir -p /src /out
# Wine maps executables into memory: without a page cache, 9p maps pages
# of zeros. The worktree does not change during a boot (cache=loose); the
# results folder is written by both sides (cache=mmap).
mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=262144,cache=loose src /src
mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144,cache=mmap out /out
timeout --kill-after=5 "${vm32limit:-300}" /bin/bash /src/scripts/vm32-job.sh "${vm32job:-none}" >/out/job.log 2>&1
status=$?
# With the boot's token: the host reads no other boot's status as this one's.
echo "${vm32boot:-none} $status" >/out/status
sync
umount /out
echo 1 >/proc/sys/kernel/sysrq
echo o >/proc/sysrq-trigger
sleep 10
INIT
}

# A folder of a root in the making, removed. Nothing may be mounted in it
# (a run killed before its namespace was its own): rm would go down into
# the mount (/dev/shm, /proc), so it stops there.
remove_root_folder() { # folder
  local folder
  [ -e "$1" ] || return 0
  folder="$(realpath "$1")"
  if awk -v folder="$folder/" 'index($2 "/", folder) == 1 { found = 1 } END { exit !found }' /proc/self/mounts; then
    echo "vm32: FAILED: something is mounted inside $folder (umount it first):"
    awk -v folder="$folder/" 'index($2 "/", folder) == 1 { print "  " $2 }' /proc/self/mounts
    return 1
  fi
  as_root rm -rf --one-file-system "$folder"
}

make_root() {
  local new="$root.new" started from
  remove_root_folder "$new"
  started=$(date +%s)
  from="$(mirror)"
  echo "vm32: debootstrap --variant=minbase bookworm from this machine's mirror"
  # debootstrap mounts proc, sys and /dev's binds inside the new root: in a
  # mount namespace of its own they end with it, however it ends (the
  # namespace's process is killed with unshare). Checked against Debian's
  # archive key; 15 minutes at most.
  as_root timeout --kill-after=10 900 unshare --mount --propagation private --kill-child \
    debootstrap --variant=minbase --force-check-gpg --keyring=/usr/share/keyrings/debian-archive-keyring.gpg \
    bookworm "$new" "$from" >"$vm/debootstrap.log" 2>&1 \
    || { tail -20 "$vm/debootstrap.log"; return 1; }
  echo "vm32: debootstrap $(seconds_since "$started") s"
  started=$(date +%s)
  # The guest's apt reads the same sources as this machine's, with its
  # checks (a mirror kept at one date has Release files past their date).
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    as_root rm -f "$new/etc/apt/sources.list"
    as_root cp /etc/apt/sources.list.d/debian.sources "$new/etc/apt/sources.list.d/"
  fi
  apt-config dump | grep -E '^Acquire::Check-(Valid-Until|Date) ' | as_root tee "$new/etc/apt/apt.conf.d/90vm32" >/dev/null || true
  as_root cp /etc/resolv.conf "$new/etc/resolv.conf"
  # No service starts inside the chroot; the initramfs loads the disk's
  # drivers (kept as they are written here: --force-confold).
  printf '#!/bin/sh\nexit 101\n' | as_root tee "$new/usr/sbin/policy-rc.d" >/dev/null
  as_root chmod +x "$new/usr/sbin/policy-rc.d"
  as_root mkdir -p "$new/etc/initramfs-tools"
  printf 'virtio_pci\nvirtio_blk\next4\n' | as_root tee "$new/etc/initramfs-tools/modules" >/dev/null
  echo 'zh_CN.UTF-8 UTF-8' | as_root tee "$new/etc/locale.gen" >/dev/null
  # The chroot's mounts live in a mount namespace of their own: they end
  # with it, whatever happens.
  as_root timeout --kill-after=10 1800 unshare --mount --propagation private --kill-child chroot "$new" /bin/sh -eu -c '
    mount -t proc proc /proc
    export DEBIAN_FRONTEND=noninteractive LC_ALL=C
    dpkg --add-architecture i386
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends -o Dpkg::Options::=--force-confold \
      -o Dpkg::Options::=--force-unsafe-io "$@"
    locale-gen
    apt-get clean
    rm -rf /var/lib/apt/lists/*
  ' vm32 "${guest_packages[@]}" >"$vm/installs.log" 2>&1 || { tail -30 "$vm/installs.log"; return 1; }
  echo "$recipe_key" | as_root tee "$new/.vm32-recipe" >/dev/null
  echo "vm32: the installs in the root $(seconds_since "$started") s"
  remove_root_folder "$root"
  as_root mv "$new" "$root"
}

make_disk() {
  local started
  started=$(date +%s)
  rm -f "$disk" "$disk.new" "$disk.prefix" "$vm/vmlinuz" "$vm/initrd.img"
  # The kernel and initramfs boot from outside the disk.
  as_root cp "$(ls "$root"/boot/vmlinuz-* | sort -V | tail -1)" "$vm/vmlinuz"
  as_root cp "$(ls "$root"/boot/initrd.img-* | sort -V | tail -1)" "$vm/initrd.img"
  as_root chmod a+r "$vm/vmlinuz" "$vm/initrd.img"
  guest_init | as_root tee "$root/sbin/vm32-init" >/dev/null
  as_root chmod +x "$root/sbin/vm32-init"
  as_root mke2fs -q -t ext4 -d "$root" "$disk.new" 8G >/dev/null
  as_root chown "$(id -u):$(id -g)" "$disk.new"
  mv "$disk.new" "$disk"
  echo "vm32: the disk image $(seconds_since "$started") s"
}

# Boots the guest: job NAME, results in OUT, ended after SECONDS whatever
# happens. With "keep" the disk keeps what the job wrote (the prefix's
# boot); otherwise every boot starts from the disk as it is.
boot() { # name out seconds [keep]
  local name="$1" out="$2" limit="$3" keep="${4:-}" cpus started status token guest
  mkdir -p "$out"
  rm -f "$out/status" "$out/job.log" "$out/console.log"
  cpus="$(nproc)"
  [ "$cpus" -gt 4 ] && cpus=4
  started=$(date +%s)
  local snapshot=on
  [ "$keep" = keep ] && snapshot=off
  # The guest writes this boot's token with its status: a status left by
  # another boot is never read as this one's.
  token="$$-$(date +%s%N)"
  # The guest's own limit comes first; this one ends qemu if the guest hangs.
  # qemu ends with this script, however it ends: killed with its parent
  # (a kill that cannot be trapped), or by the trap (Ctrl-C, a cancel).
  setpriv --pdeathsig KILL timeout --kill-after=10 "$((limit + 90))" \
    setpriv --pdeathsig KILL qemu-system-x86_64 \
    -accel tcg,thread=multi -cpu max,smap=off -machine q35 -smp "$cpus" -m 4096 \
    -display none -serial "file:$out/console.log" -monitor none -nic none -no-reboot \
    -kernel "$vm/vmlinuz" -initrd "$vm/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 panic=1 init=/sbin/vm32-init vm32job=$name vm32limit=$limit vm32boot=$token" \
    -drive "file=$disk,format=raw,if=virtio,snapshot=$snapshot" \
    -virtfs "local,path=$here,mount_tag=src,security_model=none,readonly=on" \
    -virtfs "local,path=$out,mount_tag=out,security_model=none" </dev/null &
  qemu=$!
  trap 'kill -KILL $qemu 2>/dev/null; exit 130' INT TERM HUP
  trap 'kill -KILL $qemu 2>/dev/null' EXIT
  status=0
  wait $qemu || status=$?
  trap - INT TERM HUP EXIT
  echo "vm32: the guest's boot with its job \"$name\" $(seconds_since "$started") s"
  if [ $status -ne 0 ]; then
    echo "vm32: qemu ended with $status (124: the time limit)"; tail -20 "$out/console.log" 2>/dev/null
    return 1
  fi
  read -r guest status <"$out/status" 2>/dev/null || true
  if [ "${guest:-}" != "$token" ] || ! [[ "${status:-}" =~ ^[0-9]+$ ]]; then
    echo "vm32: the guest's job did not finish"; tail -20 "$out/console.log"
    return 1
  fi
  # 77 means skipped, which only this script says (where the guest cannot
  # run); from the guest it is a failure like any other.
  [ "$status" -eq 77 ] && { echo "vm32: the guest's job ended with 77"; return 1; }
  return "$status"
}

# The disk is made anew when the root's recipe, the guest's first process
# or the making of the prefix (the prefix job with its settings, and Wine's
# prepare step) changed; the prefix's boot marks it ready.
prefix_steps() {
  sed -n '/^export /p; /^  prefix)/,/;;/p' "$here/scripts/vm32-job.sh"
  sed -n '/^if \[ "${1:-}" = prepare \]/,/^fi/p' "$here/scripts/wine.sh"
}
disk_key() {
  echo "$recipe_key $(guest_init | sha256sum | cut -c1-16) $(prefix_steps | sha256sum | cut -c1-16)"
}
disk_ready() { [ -f "$disk" ] && [ "$(cat "$disk.prefix" 2>/dev/null)" = "$(disk_key)" ]; }

ensure_image() {
  disk_ready && return 0
  mkdir -p "$vm"
  exec 9>"$vm/.lock"
  flock 9
  disk_ready && return 0  # made meanwhile by another run
  if [ "$(cat "$root/.vm32-recipe" 2>/dev/null)" != "$recipe_key" ]; then
    rm -f "$disk.prefix"
    make_root
  fi
  local disk_key
  disk_key="$(disk_key)"
  if [ "$(cat "$disk.prefix" 2>/dev/null)" != "$disk_key" ]; then
    make_disk
    # The first boot makes the win32 prefix in the disk; later boots start warm.
    if ! boot prefix "$vm/prefix-boot" 300 keep; then
      echo "vm32: FAILED to make the guest's Wine prefix:"; cat "$vm/prefix-boot/job.log" 2>/dev/null
      return 1
    fi
    sed 's/^/  /' "$vm/prefix-boot/job.log"
    echo "$disk_key" >"$disk.prefix"
  fi
}

case "${1:-}" in
  image)
    can_run_guest
    ensure_image
    ;;
  road)
    out="${2:-$here/build/demo32}"
    build="$(realpath -m "${3:-$here/build/i686}")"
    can_run_guest
    # The guest sees the worktree only.
    case "$build/" in
      "$(realpath "$here")"/*) ;;
      *) echo "vm32: FAILED: the build folder $build is not inside $here"; exit 1 ;;
    esac
    for file in "$build/Launcher.exe" "$build/road.exe" "$here/build/native/tools/pack/pack"; do
      [ -f "$file" ] || { echo "vm32: FAILED: $file is missing (scripts/build.sh)"; exit 1; }
    done
    ensure_image
    # The folder may be anyone's: only this command's own results go.
    mkdir -p "$out"
    rm -f "$out"/*.png "$out"/{status,job.log,console.log,road.log,platform.log}
    # The road's packages, signed, made here for the guest's port 18080
    # (the guest's loopback network is its own).
    "$here/demo/road_packages.sh" "$build" "$out/road" 18080 \
      || { echo "vm32: FAILED: the road's packages cannot be made"; exit 1; }
    # The build's road.exe, as the guest finds it below the worktree.
    echo "${build#"$(realpath "$here")"/}" >"$out/road/build-folder"
    status=0
    boot road "$out" 300 || status=$?
    cat "$out/job.log" 2>/dev/null
    [ $status -eq 0 ] && echo "vm32: the i686 road passed; pictures in $out" || echo "vm32: the i686 road FAILED ($status)"
    exit $status
    ;;
  job)
    [ $# -ge 3 ] || { echo "usage: scripts/vm32.sh job NAME OUT [seconds]" >&2; exit 2; }
    can_run_guest
    ensure_image
    boot "$2" "$3" "${4:-300}"
    ;;
  *)
    echo "usage: scripts/vm32.sh image | road [out [build]] | job NAME OUT [seconds]" >&2
    exit 2
    ;;
esac
