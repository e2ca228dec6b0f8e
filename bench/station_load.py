#!/usr/bin/python3
"""The load bench/station.sh puts on a field station's web server: CLIENTS WebSocket clients
holding the live page's connection open and one Prometheus-like scrape of /metrics every
second, for SECONDS. Prints one JSON object: what the clients received, how the scrapes went,
and the station's own counters from the last scrape.

Usage: station_load.py PORT SECONDS [CLIENTS [WS_PATH]]
"""
import asyncio
import json
import sys
import time
import urllib.request

import websockets  # Debian: python3-websockets

port = int(sys.argv[1])
seconds = float(sys.argv[2])
clients = int(sys.argv[3]) if len(sys.argv) > 3 else 10
ws_path = sys.argv[4] if len(sys.argv) > 4 else "/ws"
base = f"127.0.0.1:{port}"


async def client(index, deadline, results):
    got = {"messages": 0, "bytes": 0, "error": None, "reconnects": 0}
    results[index] = got
    while time.monotonic() < deadline:
        try:
            async with websockets.connect(f"ws://{base}{ws_path}", max_size=None,
                                          open_timeout=10) as ws:
                while True:
                    left = deadline - time.monotonic()
                    if left <= 0:
                        return
                    try:
                        message = await asyncio.wait_for(ws.recv(), timeout=left)
                    except asyncio.TimeoutError:
                        return
                    got["messages"] += 1
                    got["bytes"] += len(message)
        except Exception as e:  # a refused handshake, a close: counted, then tried again
            got["error"] = f"{type(e).__name__}: {e}"
            got["reconnects"] += 1
            await asyncio.sleep(1)


def scrape():
    start = time.monotonic()
    with urllib.request.urlopen(f"http://{base}/metrics", timeout=5) as answer:
        body = answer.read().decode("utf-8")
        status = answer.status
    return status, body, time.monotonic() - start


def counters(body):
    wanted = ("veltrano_record_rotations_total", "veltrano_received_bytes_total",
              "veltrano_errors_total", "veltrano_record_file_bytes", "veltrano_receiver_connected",
              "veltrano_sharing_clients")
    found = {}
    for line in body.splitlines():
        name = line.split("{", 1)[0].split(" ", 1)[0]
        if name in wanted:
            found[name] = float(line.rsplit(" ", 1)[1])
    return found


async def scraper(deadline, results):
    loop = asyncio.get_running_loop()
    results.update(ok=0, failed=0, max_seconds=0.0, last_error=None, last={})
    next_time = time.monotonic()
    while next_time < deadline:
        try:
            status, body, took = await loop.run_in_executor(None, scrape)
            if status == 200:
                results["ok"] += 1
                results["max_seconds"] = max(results["max_seconds"], took)
                results["last"] = counters(body)
            else:
                results["failed"] += 1
                results["last_error"] = f"HTTP {status}"
        except Exception as e:
            results["failed"] += 1
            results["last_error"] = f"{type(e).__name__}: {e}"
        next_time += 1.0
        await asyncio.sleep(max(0.0, next_time - time.monotonic()))


async def main():
    deadline = time.monotonic() + seconds
    socket_results = {}
    scrape_results = {}
    await asyncio.gather(scraper(deadline, scrape_results),
                         *(client(i, deadline, socket_results) for i in range(clients)))
    messages = [socket_results[i]["messages"] for i in range(clients)]
    errors = sorted({r["error"] for r in socket_results.values() if r["error"]})
    print(json.dumps({
        "clients": clients,
        "messages_min": min(messages), "messages_max": max(messages),
        "bytes_total": sum(r["bytes"] for r in socket_results.values()),
        "reconnects": sum(r["reconnects"] for r in socket_results.values()),
        "client_errors": errors,
        "scrapes_ok": scrape_results["ok"], "scrapes_failed": scrape_results["failed"],
        "scrape_max_seconds": round(scrape_results["max_seconds"], 4),
        "scrape_last_error": scrape_results["last_error"],
        "station": scrape_results["last"],
    }))


asyncio.run(main())
