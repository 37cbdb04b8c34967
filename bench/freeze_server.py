#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
"""The server of bench/freeze-bench.sh: answers every GET on 127.0.0.1 with the body of one case.

    freeze_server.py PORT_FILE CASE_FILE COUNT_FILE

It listens on a free port of 127.0.0.1 and writes the port into PORT_FILE. Each request gets the
body of the case that CASE_FILE names at that moment; after each answer the server appends
"<case> <body bytes sent>" to COUNT_FILE. The cases:

    drip          a small statistics page, 16 bytes every 60 ms (about 5 s), with Content-Length
    flood-length  200 MB that are no statistics page, as fast as the socket takes, with Content-Length
    flood-close   the same without Content-Length: the end of the connection ends the body
    endless       no Content-Length, never ends: the client's size limit has to end it
    endless-chunk the same in chunked transfer encoding
    page250       a valid statistics page of 250 MB: a table of 40000 months behind a comment of
                  about 247 MB in the page's head, which the parser has to read through
    rows          a valid statistics page of 40000 months (about 3 MB): more rows than the chart numbers
    cell          a valid statistics page of 40 MB, nearly all of it one month: a label of 20 MB and a
                  figure of 20 MB of digits, about 100000000 MB with its decimals, so that the limit
                  warning of the driver's limit opens
"""

import os
import socket
import sys
import threading
import time

MB = 1024 * 1024
CHUNK = 256 * 1024


def page_head():
    return (b"<HTML>\r\n<HEAD><TITLE>Traffic-Auswertung www.beispiel.de</TITLE>\r\n"
            b'<META http-equiv="Content-Type" content="text/html; charset=iso-8859-1">\r\n')


def page_table(months):
    rows = [b"<BODY>\r\n<TABLE border=\"1\">\r\n  <TR><TH colspan=\"3\">Monatlicher Traffic</TH></TR>\r\n"
            b"  <TR><TH>Monat</TH><TH>Traffic</TH><TH>Zugriffe</TH></TR>\r\n"]
    for i in range(months):
        rows.append(b"  <TR><TD>Monat %d</TD><TD align=\"right\">%d,5 MB</TD><TD>1.000</TD></TR>\r\n" % (i, i % 997))
    rows.append(b"</TABLE>\r\n<TABLE><TR><TD>Impressum</TD></TR></TABLE>\r\n</BODY>\r\n</HTML>\r\n")
    return b"".join(rows)


def statistics_page(months, size=0):
    """A page of months; a comment in its head fills it up to size bytes."""
    head = page_head()
    tail = b"</HEAD>\r\n" + page_table(months)
    filler = max(0, size - len(head) - len(tail) - len(b"<!--\r\n-->\r\n"))
    line = b"Auswertung vom Server, Zeile ohne Bedeutung; nur Fuelltext fuer die Messung.\r\n"
    padding = (line * (filler // len(line) + 1))[:filler]
    return head + b"<!--\r\n" + padding + b"-->\r\n" + tail


def enormous_cell_page():
    """One month whose label and figure take 20 MB each, behind eleven ordinary months."""
    label = (b"dezember 2026 " * (20 * MB // 14 + 1))[:20 * MB]
    figure = b"99.999.999," + b"9" * (20 * MB - 11)
    table = page_table(11)
    row = b"<TR><TD>" + label + b"</TD><TD align=\"right\">" + figure + b" MB</TD><TD>1</TD></TR>\r\n"
    # The current month is the table's first data row, after the two heading rows.
    at = table.index(b"<TR><TD>")
    return page_head() + b"</HEAD>\r\n" + table[:at] + row + b"  " + table[at:]


SMALL_PAGE = statistics_page(12)
ROWS_PAGE = statistics_page(40000)
PAGES = {}
PAGES_LOCK = threading.Lock()


def big_cell_page():
    with PAGES_LOCK:
        if "cell" not in PAGES:
            PAGES["cell"] = enormous_cell_page()
        return PAGES["cell"]


def big_page():
    with PAGES_LOCK:
        if "page250" not in PAGES:
            PAGES["page250"] = statistics_page(40000, 250 * MB)
        return PAGES["page250"]


NOISE = (b"<p>Keine Statistik, nur Daten.</p>\r\n" * (CHUNK // 36 + 1))[:CHUNK]


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        part = conn.recv(4096)
        if not part:
            return None
        data += part
    return data.split(b"\r\n", 1)[0].decode("latin-1")


def send_body(conn, body, length=True):
    header = b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
    if length:
        header += b"Content-Length: %d\r\n" % len(body)
    conn.sendall(header + b"\r\n")
    sent = 0
    view = memoryview(body)
    while sent < len(body):
        sent += conn.send(view[sent:sent + CHUNK])
    return sent


def serve(conn, case_file, count_file):
    sent = 0
    case = "?"
    try:
        request = read_request(conn)
        if request is None:
            return
        with open(case_file) as source:
            case = source.read().strip()
        if case == "drip":
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                         b"Content-Length: %d\r\n\r\n" % len(SMALL_PAGE))
            for at in range(0, len(SMALL_PAGE), 16):
                conn.sendall(SMALL_PAGE[at:at + 16])
                sent += len(SMALL_PAGE[at:at + 16])
                time.sleep(0.06)
        elif case in ("flood-length", "flood-close"):
            total = 200 * MB
            header = b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
            if case == "flood-length":
                header += b"Content-Length: %d\r\n" % total
            conn.sendall(header + b"\r\n")
            while sent < total:
                sent += conn.send(NOISE[:min(CHUNK, total - sent)])
        elif case == "endless":
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n")
            while True:
                sent += conn.send(NOISE)
        elif case == "endless-chunk":
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n")
            chunk = b"%x\r\n" % len(NOISE) + NOISE + b"\r\n"
            while True:
                conn.sendall(chunk)
                sent += len(NOISE)
        elif case == "page250":
            sent = send_body(conn, big_page())
        elif case == "rows":
            sent = send_body(conn, ROWS_PAGE)
        elif case == "cell":
            sent = send_body(conn, big_cell_page())
        else:
            conn.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
    except OSError:
        pass
    finally:
        conn.close()
        with open(count_file, "a") as out:
            out.write("%s %d\n" % (case, sent))


def main():
    port_file, case_file, count_file = sys.argv[1], sys.argv[2], sys.argv[3]
    big_page()
    big_cell_page()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    with open(port_file + ".tmp", "w") as out:
        out.write(str(listener.getsockname()[1]))
    os.rename(port_file + ".tmp", port_file)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, case_file, count_file), daemon=True).start()


if __name__ == "__main__":
    main()
