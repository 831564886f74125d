#!/usr/bin/env bash
# The peak memory and time of items with large parts in every output type (olm-bench memory):
# archives with one attachment of 200 MiB or 1 GiB, and one with a mail whose item file is 200
# MiB, generated in a private folder; each output type exported from them (and the large mail
# opened as the preview does), its process tree sampled. IMAP uploads go to a throwaway Dovecot
# server on a free port of 127.0.0.1 (STARTTLS, a certificate made here), started as this script's
# own child and stopped by its process id; PDF output runs on a virtual X server. Needs about 12
# GB of free disk below MEMORY_BENCH_DIR (default /var/tmp), which is all removed at the end. Run
# as root: Dovecot's mail processes run as nobody.
#   scripts/bench-memory.sh [olm-bench memory options, e.g. --archives attach-200M --types eml,pst]
#   OLM_BENCH_PROGRAM=PATH   an older build's olm-bench for the runs (the figures before a change)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j 4 --target olm-bench olm_writer_program PrintHtml pspdf

bench=$PWD/build/release/bin/olm-bench
# Short: the writer program's socket lies below the runs' TMPDIR, and a socket path has at most 107 bytes.
base=$(mktemp -d "${MEMORY_BENCH_DIR:-/var/tmp}/olmm.XXXXXX")
server=$base/imap
stop_server() {
    if [ -f "$server/run/master.pid" ]; then
        kill "$(cat "$server/run/master.pid")" 2>/dev/null || true
        for _ in $(seq 50); do
            [ -f "$server/run/master.pid" ] || break
            sleep 0.1
        done
    fi
    rm -rf "$base"
}
trap stop_server EXIT

mkdir -p "$server/run" "$server/state" "$server/home" "$base/tmp" "$base/data"
# Dovecot's processes run as nobody and reach the server folder; the runs' folders stay private.
chmod 755 "$base" "$server"
chmod 700 "$base/tmp" "$base/data"
chown 65534:65534 "$server/home"
password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
printf 'bench:{PLAIN}%s\n' "$password" >"$server/users"
chmod 644 "$server/users"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
    -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout "$server/key.pem" -out "$server/cert.pem" 2>/dev/null
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$server/dovecot.conf" <<CONF
protocols = imap
listen = 127.0.0.1
base_dir = $server/run
state_dir = $server/state
log_path = $server/dovecot.log
ssl = yes
ssl_cert = <$server/cert.pem
ssl_key = <$server/key.pem
disable_plaintext_auth = no
auth_mechanisms = plain login
default_internal_user = nobody
default_login_user = nobody
first_valid_uid = 1
passdb {
  driver = passwd-file
  args = scheme=PLAIN $server/users
}
userdb {
  driver = static
  args = uid=65534 gid=65534 home=$server/home/%u
}
mail_location = maildir:~/Maildir
service imap-login {
  inet_listener imap {
    port = $port
  }
  inet_listener imaps {
    port = 0
  }
}
CONF
dovecot -F -c "$server/dovecot.conf" &
for _ in $(seq 100); do
    (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

program=()
[ -n "${OLM_BENCH_PROGRAM:-}" ] && program=(--program "$OLM_BENCH_PROGRAM")
TMPDIR=$base/tmp OLM_BENCH_IMAP_PASSWORD=$password xvfb-run -a "$bench" memory --data "$base/data" \
    --imap "imap://127.0.0.1:$port" --user bench --password-env OLM_BENCH_IMAP_PASSWORD \
    --cafile "$server/cert.pem" --imap-store "$server/home/bench/Maildir" "${program[@]}" "$@"
