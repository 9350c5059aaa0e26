#!/usr/bin/env python3
"""A TLS server on 127.0.0.1 with a certificate made at start (openssl),
trusted by nobody. Writes its port to argv[1] and one line per connection to
argv[2]: "HANDSHAKE-FAILED", or "RECEIVED <bytes>" for what came after it
(a client that checks certificates may finish the handshake and then close)."""

import os
import socket
import ssl
import subprocess
import sys
import tempfile

port_file, log_file = sys.argv[1], sys.argv[2]
folder = tempfile.mkdtemp()
cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                "-days", "1", "-subj", "/CN=127.0.0.1"], check=True, capture_output=True)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)

listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(4)
with open(port_file + ".tmp", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)


def log(line):
    with open(log_file, "a") as f:
        f.write(line + "\n")


while True:
    client, _ = listener.accept()
    client.settimeout(5)
    try:
        tls = context.wrap_socket(client, server_side=True)
    except (ssl.SSLError, OSError):
        log("HANDSHAKE-FAILED")
        client.close()
        continue
    data = b""
    try:
        while b"\r\n\r\n" not in data:
            chunk = tls.recv(65536)
            if not chunk:
                break
            data += chunk
    except OSError:
        pass
    log("RECEIVED %d" % len(data))
    tls.close()
