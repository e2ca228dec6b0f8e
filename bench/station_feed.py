#!/usr/bin/python3
"""A receiver in fast forward for bench/station.sh: serves a recording on 127.0.0.1 to one TCP
client at SPEED times the pace it was recorded at (its size over its SECONDS of receiver time),
in 10 ms steps. veltrano-sim sends live at real time only, so a day of rotations would take a
day; this plays the simulator's own recording of that day instead. Prints the port, then "sent"
once the whole file is out; the connection then stays open, silent, until the client closes it.

Usage: station_feed.py FILE SECONDS SPEED
"""
import os
import socket
import sys
import time

path, seconds, speed = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
rate = os.path.getsize(path) / seconds * speed  # bytes per second of wall time

server = socket.create_server(("127.0.0.1", 0))
print(server.getsockname()[1], flush=True)
peer, _ = server.accept()
server.close()
step = 0.01
with open(path, "rb") as f:
    start = time.monotonic()
    sent = 0
    while chunk := f.read(max(1, int(rate * step))):
        peer.sendall(chunk)
        sent += len(chunk)
        # Ahead of the pace: wait until the wall clock catches up with the bytes sent.
        ahead = start + sent / rate - time.monotonic()
        if ahead > 0:
            time.sleep(ahead)
print("sent", flush=True)
# Until the station closes its end (recv answers b"") or the bench stops this process.
while peer.recv(4096):
    pass
