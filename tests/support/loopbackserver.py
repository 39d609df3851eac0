#!/usr/bin/env python3
"""Loopback servers for the download tests.

  loopbackserver.py http DIR   serves DIR over HTTP on 127.0.0.1, plus the special paths below
  loopbackserver.py ftp DIR    serves DIR over anonymous, read-only FTP on 127.0.0.1 (pyftpdlib)
  loopbackserver.py silent DIR accepts connections and never says anything

Prints "PORT <n>" on its first line once it listens, then serves until killed.

Special HTTP paths:
  /status/<code>      that status with an HTML error page as body
  /short              announces 1000 bytes, sends 100, closes
  /stall              announces 1000 bytes, sends 10, then sends nothing for 60 s
  /loop               redirects to itself
  /tofile             redirects to file:///etc/passwd
  /redirect?to=PATH   redirects to PATH on this server
  /big                announces 10 MB and sends them
  /chunked            sends 5000 bytes without announcing a length
  /slowchunked        the same, one 1000-byte piece every 0.3 s
  /trickle?rate=N     announces 60 N bytes and sends N of them every second
  /share/downloadfile answers as the 360 download service: a JSON whose downloadurl names
                      /echo?nid=NID&shorturl=SURL on this server, escaped the way that service escapes
  /echo               answers with the query string it got
"""
import http.server
import os
import sys
import time
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self, code, data, ctype="application/octet-stream", length=None):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data) if length is None else length))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()

    def redirect(self, where):
        self.send_response(302)
        self.send_header("Location", where)
        self.send_header("Content-Length", "0")
        self.send_header("Connection", "close")
        self.end_headers()

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        path = url.path
        if path.startswith("/status/"):
            code = int(path.split("/")[2])
            page = b"<html><body><h1>%d</h1>error page</body></html>" % code
            return self.body(code, page, "text/html")
        if path == "/short":
            self.body(200, b"s" * 100, length=1000)
            self.close_connection = True
            return
        if path == "/stall":
            self.body(200, b"x" * 10, length=1000)
            time.sleep(60)
            return
        if path == "/loop":
            return self.redirect("/loop")
        if path == "/tofile":
            return self.redirect("file:///etc/passwd")
        if path == "/redirect":
            return self.redirect(query["to"][0])
        if path == "/big":
            size = 10 * 1024 * 1024
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            chunk = b"b" * 65536
            for _ in range(size // len(chunk)):
                self.wfile.write(chunk)
            return
        if path in ("/chunked", "/slowchunked"):
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.send_header("Connection", "close")
            self.end_headers()
            for _ in range(5):
                self.wfile.write(b"3e8\r\n" + b"c" * 1000 + b"\r\n")
                self.wfile.flush()
                if path == "/slowchunked":
                    time.sleep(0.3)
            self.wfile.write(b"0\r\n\r\n")
            return
        if path == "/trickle":
            rate = int(query.get("rate", ["2"])[0])
            self.send_response(200)
            self.send_header("Content-Length", str(rate * 60))
            self.send_header("Connection", "close")
            self.end_headers()
            try:
                for _ in range(60):
                    self.wfile.write(b"t" * rate)
                    self.wfile.flush()
                    time.sleep(1)
            except OSError:
                pass  # the client gave up, as it should
            return
        if path == "/share/downloadfile":
            target = "http://127.0.0.1:%d/echo?nid=%s&shorturl=%s" % (
                self.server.server_address[1],
                urllib.parse.quote(query["nid"][0], safe=""),
                urllib.parse.quote(query["shorturl"][0], safe=""))
            escaped = target.replace("/", "\\/").replace("&", "\\u0026")
            return self.body(200, ('{"data":{"downloadurl":"%s"}}' % escaped).encode(), "application/json")
        if path == "/echo":
            return self.body(200, url.query.encode())
        return super().do_GET()

    def copyfile(self, source, outputfile):
        # Files go out with sendfile, as web servers send them: copying them through Python took a whole
        # core, which on a two-core machine is the one the client's hash thread would otherwise use.
        outputfile.flush()
        self.connection.sendfile(source)


def main():
    kind, folder = sys.argv[1], sys.argv[2]
    if kind == "http":
        os.chdir(folder)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        server.daemon_threads = True
        print("PORT %d" % server.server_address[1], flush=True)
        server.serve_forever()
    elif kind == "silent":
        import socket
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        print("PORT %d" % listener.getsockname()[1], flush=True)
        held = []
        while True:
            held.append(listener.accept()[0])
    else:
        from pyftpdlib.authorizers import DummyAuthorizer
        from pyftpdlib.handlers import FTPHandler
        from pyftpdlib.servers import FTPServer
        import logging
        logging.disable(logging.CRITICAL)
        authorizer = DummyAuthorizer()
        authorizer.add_anonymous(folder)
        FTPHandler.authorizer = authorizer
        server = FTPServer(("127.0.0.1", 0), FTPHandler)
        print("PORT %d" % server.address[1], flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
