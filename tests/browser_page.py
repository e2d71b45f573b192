# SPDX-License-Identifier: GPL-2.0-or-later
# Loads a page from a file in Debian's chromium, headless and cut off from the
# network, and talks to it over the DevTools protocol on a pipe (no socket,
# no module beyond the standard library): what the page requested, the
# values of expressions in it, screen shots as pixels.
import base64
import fcntl
import json
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zlib


def chromium_path():
    """The browser, or None when it is not installed."""
    return shutil.which("chromium") or (os.path.exists("/usr/bin/chromium") and "/usr/bin/chromium") or None


def open_browser(width=1280, height=900):
    """Starts the browser with a fresh profile; returns the session (a dict)."""
    profile = tempfile.mkdtemp(prefix="report-browser-")
    # The browser reads commands from its descriptor 3 and answers on 4.
    to_browser_read, to_browser_write = os.pipe()
    from_browser_read, from_browser_write = os.pipe()
    arguments = [chromium_path(), "--headless", "--disable-gpu", "--remote-debugging-pipe",
                 "--user-data-dir=" + profile, "--no-first-run", "--no-default-browser-check",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-quic", "--disable-extensions", "--disable-default-apps",
                 # Any name resolves to nothing and any connection goes to a
                 # closed port: a request the page made could reach no one.
                 "--host-resolver-rules=MAP * ~NOTFOUND", "--proxy-server=127.0.0.1:9",
                 "--hide-scrollbars", "--window-size=%d,%d" % (width, height)]
    if os.geteuid() == 0:
        arguments.append("--no-sandbox")

    # Both ends are first moved above 4, so that neither is overwritten by
    # the other's move; the child keeps only 3 and 4 of them.
    def descriptors():
        reading = fcntl.fcntl(to_browser_read, fcntl.F_DUPFD, 10)
        writing = fcntl.fcntl(from_browser_write, fcntl.F_DUPFD, 10)
        os.dup2(reading, 3)
        os.dup2(writing, 4)

    process = subprocess.Popen(arguments + ["about:blank"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               pass_fds=(3, 4), preexec_fn=descriptors, close_fds=True)
    os.close(to_browser_read)
    os.close(from_browser_write)
    session = {"process": process, "profile": profile, "out": os.fdopen(to_browser_write, "wb"),
               "in": os.fdopen(from_browser_read, "rb"), "next": 1, "events": [], "buffer": b"",
               "session": None}
    target = command(session, "Target.createTarget", {"url": "about:blank"}, browser_level=True)
    attached = command(session, "Target.attachToTarget", {"targetId": target["targetId"], "flatten": True},
                       browser_level=True)
    session["session"] = attached["sessionId"]
    for domain in ("Page", "Network", "Runtime"):
        command(session, domain + ".enable")
    command(session, "Emulation.setDeviceMetricsOverride",
            {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
    return session


def close_browser(session):
    try:
        command(session, "Browser.close", browser_level=True)
    except (OSError, RuntimeError):
        pass
    try:
        session["process"].wait(timeout=10)
    except subprocess.TimeoutExpired:
        session["process"].kill()
        session["process"].wait()
    session["out"].close()
    session["in"].close()
    shutil.rmtree(session["profile"], ignore_errors=True)


def _read_message(session):
    while b"\0" not in session["buffer"]:
        chunk = os.read(session["in"].fileno(), 1 << 20)
        if not chunk:
            raise RuntimeError("the browser closed its pipe")
        session["buffer"] += chunk
    message, _, session["buffer"] = session["buffer"].partition(b"\0")
    return json.loads(message)


def command(session, method, params=None, browser_level=False):
    """Sends one command and returns its result; events met meanwhile are kept."""
    number = session["next"]
    session["next"] += 1
    message = {"id": number, "method": method, "params": params or {}}
    if not browser_level:
        message["sessionId"] = session["session"]
    session["out"].write(json.dumps(message).encode() + b"\0")
    session["out"].flush()
    while True:
        answer = _read_message(session)
        if answer.get("id") == number:
            if "error" in answer:
                raise RuntimeError("%s: %s" % (method, answer["error"]))
            return answer.get("result", {})
        session["events"].append(answer)


def wait_for_event(session, method, timeout=60):
    deadline = time.monotonic() + timeout
    while True:
        for event in session["events"]:
            if event.get("method") == method:
                session["events"].remove(event)
                return event
        if time.monotonic() > deadline:
            raise RuntimeError("no %s within %d s" % (method, timeout))
        session["events"].append(_read_message(session))


def evaluate(session, expression):
    """The value of a JavaScript expression in the page (promises awaited)."""
    result = command(session, "Runtime.evaluate",
                     {"expression": expression, "returnByValue": True, "awaitPromise": True})
    if "exceptionDetails" in result:
        raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
    return result["result"].get("value")


def load(session, path, drawn=True):
    """Opens the file and waits until it is loaded and (when drawn) painted;
    returns the seconds that took and the URLs of every request the page
    made. A page whose scripts are off is never waited for to paint: its
    animation frames run no script."""
    session["events"] = []
    url = "file://" + os.path.abspath(path)
    start = time.monotonic()
    command(session, "Page.navigate", {"url": url})
    wait_for_event(session, "Page.loadEventFired")
    # Two animation frames: the first comes before the page is painted.
    if drawn:
        evaluate(session, "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
    seconds = time.monotonic() - start
    requests = [e["params"]["request"]["url"] for e in session["events"]
                if e.get("method") == "Network.requestWillBeSent"]
    return seconds, [r for r in requests if r != url]


def screenshot(session):
    """The viewport as (width, height, rows of (r, g, b) tuples)."""
    data = base64.b64decode(command(session, "Page.captureScreenshot", {"format": "png"})["data"])
    return decode_png(data)


def decode_png(data):
    """A non-interlaced 8-bit RGB or RGBA PNG as (width, height, rows)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG kind"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows
