#!/usr/bin/env python3
"""Lays out the monitors of a TigerVNC X server (Xtigervnc started with -AcceptSetDesktopSize=1).

    monitor_layout.py SOCKET WxH+X+Y [WxH+X+Y ...]

SOCKET is the server's Unix socket for VNC clients (its -rfbunixpath).

Acts as a VNC client that asks for a new desktop size with one screen per argument (RFB
SetDesktopSize). The server then gives the X screen one RandR output and CRTC per screen, in the
order given: VNC-0 for the first, VNC-1 for the second... Positions are X screen coordinates, so
they are never negative; the desktop is the smallest rectangle that holds every screen. Exits 0 once
the server has accepted the layout, non-zero with the reason on standard error otherwise.
"""

import re
import socket
import struct
import sys

ENCODING_EXTENDED_DESKTOP_SIZE = -308
SET_DESKTOP_SIZE = 251
REASON_CLIENT = 1  # the x field of the server's answer: the layout this client asked for
STATUS_TEXT = {0: "accepted", 1: "prohibited", 2: "out of resources", 3: "invalid screen layout"}


class Client:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(10)
        self.sock.connect(path)
        self.bytes_per_pixel = 4

    def read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise ConnectionError("the server closed the connection")
            data += chunk
        return data

    def handshake(self):
        version = self.read(12)
        if not version.startswith(b"RFB 003."):
            raise ConnectionError(f"not a VNC server: {version!r}")
        self.sock.sendall(b"RFB 003.008\n")
        count = self.read(1)[0]
        if count == 0:
            raise ConnectionError("the server refused the connection")
        if 1 not in self.read(count):
            raise ConnectionError("the server asks for a password (start it with -SecurityTypes None)")
        self.sock.sendall(bytes([1]))
        if struct.unpack(">I", self.read(4))[0] != 0:
            raise ConnectionError("the server refused security type None")
        self.sock.sendall(bytes([1]))  # ClientInit: share the desktop
        width, height = struct.unpack(">HH", self.read(4))
        pixel_format = self.read(16)
        self.bytes_per_pixel = pixel_format[0] // 8
        self.read(struct.unpack(">I", self.read(4))[0])  # the desktop's name
        return width, height

    def ask_for_layout(self, screens):
        width = max(x + w for w, h, x, y in screens)
        height = max(y + h for w, h, x, y in screens)
        self.sock.sendall(struct.pack(">BBHi", 2, 0, 1, ENCODING_EXTENDED_DESKTOP_SIZE))
        message = struct.pack(">BBHHBB", SET_DESKTOP_SIZE, 0, width, height, len(screens), 0)
        for screen_id, (w, h, x, y) in enumerate(screens):
            message += struct.pack(">IHHHHI", screen_id, x, y, w, h, 0)
        self.sock.sendall(message)
        # An update request makes the server send its answer without waiting for a change.
        self.sock.sendall(struct.pack(">BBHHHH", 3, 1, 0, 0, 1, 1))

    def wait_for_answer(self):
        """The status of the server's answer to this client's layout (0: accepted)."""
        while True:
            kind = self.read(1)[0]
            if kind == 0:  # FramebufferUpdate
                self.read(1)
                for _ in range(struct.unpack(">H", self.read(2))[0]):
                    x, y, w, h, encoding = struct.unpack(">HHHHi", self.read(12))
                    if encoding == ENCODING_EXTENDED_DESKTOP_SIZE:
                        count = self.read(4)[0]
                        self.read(16 * count)
                        if x == REASON_CLIENT:
                            return y
                    elif encoding == 0:  # raw pixels
                        self.read(w * h * self.bytes_per_pixel)
                    else:
                        raise ConnectionError(f"unexpected encoding {encoding}")
            elif kind == 2:  # Bell
                continue
            elif kind == 3:  # ServerCutText
                self.read(3)
                self.read(struct.unpack(">I", self.read(4))[0])
            else:
                raise ConnectionError(f"unexpected server message {kind}")


def parse_screen(text):
    match = re.fullmatch(r"(\d+)x(\d+)\+(\d+)\+(\d+)", text)
    if not match:
        raise ValueError(f"not WxH+X+Y: {text}")
    return tuple(int(v) for v in match.groups())


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        screens = [parse_screen(a) for a in argv[2:]]
        client = Client(argv[1])
        client.handshake()
        client.ask_for_layout(screens)
        status = client.wait_for_answer()
    except (OSError, ValueError) as error:
        print(f"monitor_layout: {error}", file=sys.stderr)
        return 1
    if status != 0:
        print(f"monitor_layout: layout {' '.join(argv[2:])}: {STATUS_TEXT.get(status, status)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
