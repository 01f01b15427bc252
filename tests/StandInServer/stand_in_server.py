#!/usr/bin/env python3
"""A stand-in web server for the tests: answers from a table of cases and records every request.

Usage: stand_in_server.py [--cases FILE] [--record FILE]

It listens on 127.0.0.1 on a free port and prints that port on its first line of standard
output. The case table is a JSON object from a path (without the query) to a case; "*" answers
every path that has no case of its own, and a path without a case gets 404 with an empty body.
A case is an object with any of:

    "status":       the status code (200)
    "headers":      an object of extra response headers
    "content_type": the Content-Type header ("application/json"; "html": true gives text/html)
    "body":         the body as text (UTF-8)
    "body_base64":  the body as base 64
    "body_file":    the body read from this file
    "html":         true: the body is an HTML page
    "stall":        seconds to wait before answering
    "stall_after":  with "stall": the headers and this many bytes of the body are sent first,
                    then the wait, then the rest (a download that stops part-way)

Its own paths:
    GET  /__requests   every request so far (method, path with query, headers, body as text and
                       as base 64) as a JSON array, oldest first; not itself recorded. In the text,
                       bytes that are not UTF-8 and NUL bytes read as U+FFFD.
    POST /__cases      replaces the case table with the JSON body
    POST /__reset      forgets the requests recorded so far

With --record, each request is also appended to FILE as one JSON line.
"""

import argparse
import base64
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit


class State:
    def __init__(self, cases, record_file):
        self.lock = threading.Lock()
        self.cases = cases
        self.requests = []
        self.record_file = record_file


def case_body(case):
    if "body_file" in case:
        with open(case["body_file"], "rb") as f:
            return f.read()
    if "body_base64" in case:
        return base64.b64decode(case["body_base64"])
    return str(case.get("body", "")).encode("utf-8")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "StandIn/1.0"

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def send(self, status, body, content_type="application/json", headers=None, stall_after=None, stall=0):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in (headers or {}).items():
            self.send_header(name, str(value))
        self.end_headers()
        if self.command == "HEAD":
            return
        if stall_after is not None:
            self.wfile.write(body[:stall_after])
            self.wfile.flush()
            time.sleep(stall)
            body = body[stall_after:]
        self.wfile.write(body)

    def handle_any(self):
        state = self.server.state
        body = self.read_body()
        path = urlsplit(self.path).path

        if path == "/__requests" and self.command == "GET":
            with state.lock:
                data = json.dumps(state.requests).encode("utf-8")
            self.send(200, data)
            return
        if path == "/__cases" and self.command == "POST":
            cases = json.loads(body.decode("utf-8"))
            with state.lock:
                state.cases = cases
            self.send(200, b"{}")
            return
        if path == "/__reset" and self.command == "POST":
            with state.lock:
                state.requests = []
            self.send(200, b"{}")
            return

        entry = {
            "method": self.command,
            "path": self.path,
            "headers": {name: value for name, value in self.headers.items()},
            # NUL is no text (and no JSON reader of the tests takes "\u0000"): binary bodies are
            # read from body_base64.
            "body": body.decode("utf-8", errors="replace").replace("\x00", "\ufffd"),
            "body_base64": base64.b64encode(body).decode("ascii"),
        }
        with state.lock:
            state.requests.append(entry)
            case = state.cases.get(path, state.cases.get("*"))
            if state.record_file:
                with open(state.record_file, "a", encoding="utf-8") as f:
                    f.write(json.dumps(entry) + "\n")

        if case is None:
            self.send(404, b"", "text/plain")
            return

        stall_after = case.get("stall_after")
        if case.get("stall") and stall_after is None:
            time.sleep(float(case["stall"]))

        content_type = case.get("content_type")
        if content_type is None:
            content_type = "text/html; charset=utf-8" if case.get("html") else "application/json"
        try:
            self.send(int(case.get("status", 200)), case_body(case), content_type, case.get("headers"),
                      None if stall_after is None else int(stall_after), float(case.get("stall", 0)))
        except (BrokenPipeError, ConnectionResetError):
            # The client went away part-way (a cancelled download).
            self.close_connection = True

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = handle_any


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cases")
    parser.add_argument("--record")
    args = parser.parse_args()

    cases = {}
    if args.cases:
        with open(args.cases, encoding="utf-8") as f:
            cases = json.load(f)

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.state = State(cases, args.record)

    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
