#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
"""The web server of bench/soak.sh: answers the statistics page's address on 127.0.0.1 behind HTTP
Basic auth, and each request that carries credentials with the next answer of a fixed round:

  page       the statistics page (200)
  html       a page that is no statistics page (200)
  401        the credentials refused once more
  404        not found
  500        internal server error
  cut        the connection closed in the middle of the body
  stall      the headers and a part of the body, then silence until the client gives up

A request without credentials gets the challenge, as the web host's server sends it; the round
moves on only with the answers to requests that carry credentials, one per check.

The server takes a free port, and holds a second one bound without listening, so that a connection
to it is refused and no other program on the machine can take it meanwhile. Once it answers, it
prints "ready PORT REFUSING_PORT".

    soak_server.py PAGE_FILE
"""

import http.server
import socket
import sys
import threading

ROUND = ["page", "html", "401", "404", "500", "cut", "stall"]
NOT_STATISTICS = (b"<html><head><title>Willkommen</title></head><body><h1>Baustelle</h1>"
                  b"<p>Hier entsteht eine neue Website.</p></body></html>\r\n")
ERROR_BODY = b"<html><body><h1>Fehler</h1></body></html>\r\n"
# The client gives up long before; the pause only bounds a thread that nobody waits for.
STALL_SECONDS = 30


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    page = b""
    counter_lock = threading.Lock()
    answered = 0

    def log_message(self, format, *args):
        pass

    def send_body(self, status, body, reason=None, extra=()):
        self.send_response(status, reason)
        self.send_header("Content-Type", "text/html; charset=windows-1252")
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def challenge(self):
        self.send_body(401, ERROR_BODY, "Unauthorized",
                       [("WWW-Authenticate", 'Basic realm="Statistik"')])

    def do_GET(self):
        if self.path != "/logs/traffic.html":
            self.send_body(404, ERROR_BODY, "Not Found")
            return
        if "Authorization" not in self.headers:
            self.challenge()
            return
        with Handler.counter_lock:
            answer = ROUND[Handler.answered % len(ROUND)]
            Handler.answered += 1
        if answer == "page":
            self.send_body(200, Handler.page)
        elif answer == "html":
            self.send_body(200, NOT_STATISTICS)
        elif answer == "401":
            self.challenge()
        elif answer == "404":
            self.send_body(404, ERROR_BODY, "Not Found")
        elif answer == "500":
            self.send_body(500, ERROR_BODY, "Internal Server Error")
        elif answer == "cut":
            self.send_partial()
            self.close_hard()
        elif answer == "stall":
            self.send_partial()
            # Waits until the client closes the connection (or the pause ends).
            self.connection.settimeout(STALL_SECONDS)
            try:
                while self.connection.recv(4096):
                    pass
            except OSError:
                pass
            self.close_connection = True

    def send_partial(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=windows-1252")
        self.send_header("Content-Length", str(len(Handler.page)))
        self.end_headers()
        self.wfile.write(Handler.page[: len(Handler.page) // 3])
        self.wfile.flush()

    def close_hard(self):
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64


def main():
    with open(sys.argv[1], "rb") as page:
        Handler.page = page.read()
    refusing = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    refusing.bind(("127.0.0.1", 0))
    server = Server(("127.0.0.1", 0), Handler)
    print("ready", server.server_address[1], refusing.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
