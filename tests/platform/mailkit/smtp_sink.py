#!/usr/bin/env python3
"""A small SMTP server for the tests: it listens on 127.0.0.1, takes every
message it is sent and writes each to the output folder as JSON (envelope
sender, recipients, the data as received). With --account it offers AUTH
PLAIN and takes only that account and password. It never prints what it is
sent. It listens on --port, or on a free port when none is given; the port
goes to --port-file once it listens. It stops when killed."""

import argparse
import base64
import json
import os
import socketserver


class Handler(socketserver.StreamRequestHandler):
    def reply(self, line):
        self.wfile.write((line + "\r\n").encode())
        self.wfile.flush()

    def handle(self):
        options = self.server.options
        self.reply("220 sink ready")
        sender, recipients, authed = None, [], options.account is None
        while True:
            raw = self.rfile.readline()
            if not raw:
                return
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            verb = line[:4].upper()
            if verb in ("EHLO", "HELO"):
                if options.account is not None:
                    self.reply("250-sink")
                    self.reply("250-AUTH PLAIN")
                    self.reply("250 8BITMIME")
                else:
                    self.reply("250 sink")
            elif verb == "AUTH":
                parts = line.split()
                if len(parts) < 2 or parts[1].upper() != "PLAIN":
                    self.reply("504 only PLAIN")
                    continue
                token = parts[2] if len(parts) > 2 else None
                if token is None:
                    self.reply("334 ")
                    token = self.rfile.readline().decode().strip()
                try:
                    _, account, password = base64.b64decode(token).decode().split("\0")
                except Exception:
                    self.reply("501 bad token")
                    continue
                if account == options.account and password == options.password:
                    authed = True
                    self.reply("235 accepted")
                else:
                    self.reply("535 authentication failed")
            elif verb == "MAIL":
                if not authed:
                    self.reply("530 authentication required")
                    continue
                sender = line[10:].strip()
                recipients = []
                self.reply("250 ok")
            elif verb == "RCPT":
                recipients.append(line[8:].strip())
                self.reply("250 ok")
            elif verb == "DATA":
                self.reply("354 go on")
                lines = []
                while True:
                    data = self.rfile.readline()
                    if not data or data in (b".\r\n", b".\n"):
                        break
                    if data.startswith(b".."):
                        data = data[1:]
                    lines.append(data)
                self.server.count += 1
                name = os.path.join(options.out, "message-%d.json" % self.server.count)
                with open(name + ".part", "w") as out:
                    json.dump({"from": sender, "to": recipients,
                               "data": b"".join(lines).decode("utf-8", "replace")}, out)
                os.rename(name + ".part", name)
                self.reply("250 queued")
            elif verb == "RSET" or verb == "NOOP":
                self.reply("250 ok")
            elif verb == "QUIT":
                self.reply("221 bye")
                return
            else:
                self.reply("502 not here")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--account")
    parser.add_argument("--password")
    parser.add_argument("--port", type=int, default=0)
    options = parser.parse_args()
    socketserver.TCPServer.allow_reuse_address = True
    with socketserver.TCPServer(("127.0.0.1", options.port), Handler) as server:
        server.options = options
        server.count = 0
        with open(options.port_file + ".part", "w") as out:
            out.write(str(server.server_address[1]))
        os.rename(options.port_file + ".part", options.port_file)
        server.serve_forever()


if __name__ == "__main__":
    main()
