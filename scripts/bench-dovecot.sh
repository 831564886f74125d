# Sourced by the benchmark scripts: a throwaway Dovecot IMAP server for one account "bench" on a
# free port of 127.0.0.1 (STARTTLS, a self-signed certificate made here), run as the script's own
# child in the folder given, and stopped by its process id; the machine's own mail services are
# never touched. Run as root: Dovecot's mail processes run as nobody.
#   start_bench_dovecot FOLDER   sets bench_imap_port and bench_imap_password; the account's mail
#                                is a Maildir in FOLDER/home/bench/Maildir, the certificate FOLDER/cert.pem
#   stop_bench_dovecot FOLDER    stops the server (the folder stays)

start_bench_dovecot() {
    local server=$1
    mkdir -p "$server/run" "$server/state" "$server/home"
    chmod 755 "$server"
    chown 65534:65534 "$server/home"
    bench_imap_password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
    printf 'bench:{PLAIN}%s\n' "$bench_imap_password" >"$server/users"
    chmod 644 "$server/users"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
        -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout "$server/key.pem" -out "$server/cert.pem" \
        2>/dev/null
    bench_imap_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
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
    port = $bench_imap_port
  }
  inet_listener imaps {
    port = 0
  }
}
CONF
    dovecot -F -c "$server/dovecot.conf" &
    for _ in $(seq 100); do
        (echo >"/dev/tcp/127.0.0.1/$bench_imap_port") 2>/dev/null && break
        sleep 0.1
    done
}

stop_bench_dovecot() {
    local server=$1
    if [ -f "$server/run/master.pid" ]; then
        kill "$(cat "$server/run/master.pid")" 2>/dev/null || true
        for _ in $(seq 50); do
            [ -f "$server/run/master.pid" ] || break
            sleep 0.1
        done
    fi
}
