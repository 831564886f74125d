#!/usr/bin/env bash
# Exports every folder of a generated archive of 20,000 mails (an attachment in one of four) to
# a throwaway Dovecot IMAP server on a free port of 127.0.0.1 (STARTTLS, a self-signed
# certificate made here) with olm-bench export --imap, and prints the figures. The server runs
# as this script's own child in a private folder and is stopped by its process id on exit; the
# machine's own mail services are never touched. Run as root: Dovecot's mail processes run as nobody.
#   scripts/bench-imap.sh [WORK_FOLDER]
# WORK_FOLDER (default build/bench-data/imap-work) holds the export's temporary files; point it
# at a tmpfs to measure without the disk.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j 4 --target olm-bench olm-make-fixture

data=build/bench-data
bench=build/release/bin/olm-bench
archive=$data/export.olm
mkdir -p "$data"
if [ ! -f "$archive" ]; then
    build/release/tests/fixtures/olm-make-fixture --messages 20000 --attachments 5000 --message-size 7000 \
        --attachment-size 20000 "$archive"
fi

server=$(mktemp -d /tmp/olm-bench-dovecot.XXXXXX)
chmod 755 "$server"
stop_server() {
    if [ -f "$server/run/master.pid" ]; then
        kill "$(cat "$server/run/master.pid")" 2>/dev/null || true
        for _ in $(seq 50); do
            [ -f "$server/run/master.pid" ] || break
            sleep 0.1
        done
    fi
    rm -rf "$server"
}
trap stop_server EXIT

mkdir -p "$server/run" "$server/state" "$server/home"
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

work=${1:-$data/imap-work}
mkdir -p "$work"
TMPDIR=$(cd "$work" && pwd) OLM_BENCH_IMAP_PASSWORD=$password \
    "$bench" export "$archive" --imap "imap://127.0.0.1:$port" --user bench \
    --password-env OLM_BENCH_IMAP_PASSWORD --cafile "$server/cert.pem" | tail -n 1
