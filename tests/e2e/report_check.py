#!/usr/bin/env python3
"""Opens a survey report in headless Chromium and checks it as a reader's
browser sees it: no console message, no exception, no request for anything
but the page itself, every section there, the fix-kind shares and the tag rows
as expected, and no tag label drawn over the track. Saves a screenshot.

The browser is driven over the DevTools protocol on a pipe (fds 3 and 4), so
it opens no port. Usage:
  report_check.py REPORT.html SCREENSHOT.png [--tags T1,T2] [--kinds fixed,float]
                  [--outages N] [--skip-labels] [--expect-failure]
--expect-failure turns the verdict round: for a page that must be caught.
"""
import argparse
import base64
import fcntl
import json
import os
import select
import shutil
import signal
import sys
import tempfile
import time

TIMEOUT = 120  # seconds for the whole check: a loaded machine is slow, never this slow


class Browser:
    def __init__(self, profile, log):
        command_read, command_write = os.pipe()
        reply_read, reply_write = os.pipe()
        # Above 4, so that the dup2 onto 3 and 4 always clears close-on-exec.
        command_read = fcntl.fcntl(command_read, fcntl.F_DUPFD_CLOEXEC, 10)
        reply_write = fcntl.fcntl(reply_write, fcntl.F_DUPFD_CLOEXEC, 10)
        chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        if not chromium:
            sys.exit("report_check: no chromium on PATH")
        args = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile, "--remote-debugging-pipe",
                "--hide-scrollbars", "about:blank"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        self.pid = os.posix_spawn(chromium, args, os.environ, file_actions=[
            (os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
            (os.POSIX_SPAWN_OPEN, 1, log, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600),
            (os.POSIX_SPAWN_DUP2, 1, 2),
            (os.POSIX_SPAWN_DUP2, command_read, 3),
            (os.POSIX_SPAWN_DUP2, reply_write, 4),
        ], setpgroup=0)
        os.close(command_read)
        os.close(reply_write)
        self.out, self.inp = command_write, reply_read
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.deadline = time.monotonic() + TIMEOUT

    def close(self):
        try:
            os.killpg(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)

    def _message(self):
        while b"\0" not in self.buffer:
            left = self.deadline - time.monotonic()
            if left <= 0 or not select.select([self.inp], [], [], left)[0]:
                raise TimeoutError("chromium did not answer in time")
            chunk = os.read(self.inp, 1 << 20)
            if not chunk:
                raise EOFError("chromium closed its pipe")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.out, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._message()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def wait_event(self, method):
        for event in self.events:
            if event["method"] == method:
                return event
        while True:
            event = self._message()
            if "method" in event:
                self.events.append(event)
                if event["method"] == method:
                    return event


# Runs in the page: what the test checks, as one JSON value.
DOM_CHECKS = r"""
(() => {
  const text = e => e ? e.textContent.trim() : null;
  const sections = {};
  for (const id of ["summary", "map", "plots", "tags"]) {
    const s = document.getElementById(id);
    sections[id] = s ? s.getBoundingClientRect().height : 0;
  }
  const shares = {};
  for (const row of document.querySelectorAll("tr.share")) {
    shares[row.dataset.kind] = parseFloat(text(row.querySelector(".share-value")));
  }
  const tags = [...document.querySelectorAll("tr.tag")].map(r => text(r.cells[0]));
  const plots = [...document.querySelectorAll("#plots .plot")].map(p => p.id);
  const outages = text(document.querySelector("#outages td"));
  // Points of every tag label, on a 2-unit grid, that lie on a track line.
  const paths = [...document.querySelectorAll("#map-drawing .track path")];
  const svg = document.getElementById("map-drawing");
  const covered = [];
  for (const label of CHECK_LABELS ? document.querySelectorAll("#map-drawing .tag-label") : []) {
    const box = label.getBBox();
    let hits = 0;
    for (let x = box.x; x <= box.x + box.width; x += 2) {
      for (let y = box.y; y <= box.y + box.height; y += 2) {
        const point = svg.createSVGPoint();
        point.x = x; point.y = y;
        if (paths.some(p => p.isPointInStroke(point))) hits++;
      }
    }
    if (hits) covered.push(text(label) + ": " + hits);
  }
  return {sections, shares, tags, plots, outages, covered,
          trackPaths: paths.length, labels: document.querySelectorAll(".tag-label").length,
          height: document.documentElement.scrollHeight};
})()
"""


def check(report, screenshot, args):
    problems = []
    work = tempfile.mkdtemp(prefix="report-check.")
    browser = Browser(os.path.join(work, "profile"), os.path.join(work, "chromium.log"))
    try:
        page = next(t for t in browser.call("Target.getTargets")["targetInfos"]
                    if t["type"] == "page")
        session = browser.call("Target.attachToTarget", targetId=page["targetId"],
                               flatten=True)["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            browser.call(domain + ".enable", session)
        url = "file://" + os.path.abspath(report)
        browser.call("Emulation.setDeviceMetricsOverride", session, width=1100, height=900,
                     deviceScaleFactor=1, mobile=False)
        browser.events.clear()
        started = time.monotonic()
        browser.call("Page.navigate", session, url=url)
        browser.wait_event("Page.loadEventFired")
        loaded = time.monotonic()
        # The page's first frame drawn: what a reader waits for.
        browser.call("Runtime.evaluate", session, awaitPromise=True,
                     expression="new Promise(r => requestAnimationFrame(() => r(0)))")
        drawn = time.monotonic()
        result = browser.call("Runtime.evaluate", session, returnByValue=True,
                              expression=DOM_CHECKS.replace(
                                  "CHECK_LABELS", "false" if args.skip_labels else "true"))
        if "exceptionDetails" in result:
            problems.append(f"the checks failed in the page: {result['exceptionDetails']}")
            dom = None
        else:
            dom = result["result"]["value"]
        if dom:
            browser.call("Emulation.setDeviceMetricsOverride", session, width=1100,
                         height=min(int(dom["height"]), 16000), deviceScaleFactor=1,
                         mobile=False)
            shot = browser.call("Page.captureScreenshot", session, format="png")
            with open(screenshot, "wb") as out:
                out.write(base64.b64decode(shot["data"]))
        # Events that came in while the checks ran count too.
        browser.call("Runtime.evaluate", session, expression="0")
        for event in browser.events:
            method, params = event["method"], event.get("params", {})
            if method == "Network.requestWillBeSent" and params["request"]["url"] != url:
                problems.append("a request for " + params["request"]["url"])
            elif method == "Runtime.consoleAPICalled":
                problems.append("console " + params["type"] + ": " +
                                " ".join(str(a.get("value", a.get("description")))
                                         for a in params.get("args", [])))
            elif method == "Runtime.exceptionThrown":
                problems.append("exception: " + params["exceptionDetails"].get("text", ""))
            elif method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
                problems.append("log " + params["entry"]["level"] + ": " +
                                params["entry"].get("text", ""))
    finally:
        browser.close()
        shutil.rmtree(work, ignore_errors=True)
    if dom:
        for name, height in dom["sections"].items():
            if height <= 0:
                problems.append(f"section {name} missing or empty")
        if args.tags is not None and dom["tags"] != args.tags:
            problems.append(f"tag rows {dom['tags']}, expected {args.tags}")
        for kind in args.kinds:
            if not dom["shares"].get(kind, 0) > 0:
                problems.append(f"no share of time for {kind}: {dom['shares']}")
        if dom["shares"] and abs(sum(dom["shares"].values()) - 100) > 0.3:
            problems.append(f"the shares add up to {sum(dom['shares'].values())}: {dom['shares']}")
        for plot in ("plot-fix", "plot-satellites", "plot-dop"):
            if plot not in dom["plots"]:
                problems.append(f"plot {plot} missing: {dom['plots']}")
        if args.outages is not None and not (dom["outages"] or "").startswith(str(args.outages)):
            problems.append(f"outages [{dom['outages']}], expected {args.outages}")
        if dom["covered"]:
            problems.append(f"tag labels over the track: {dom['covered']}")
        if args.tags and dom["labels"] != len(args.tags):
            problems.append(f"{dom['labels']} tag labels on the map, expected {len(args.tags)}")
        summary = {k: dom[k] for k in ("shares", "plots", "outages")}
        summary["tags"] = len(dom["tags"])
        summary["load_ms"] = round((loaded - started) * 1000)
        summary["drawn_ms"] = round((drawn - started) * 1000)
        print(json.dumps(summary))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("report")
    parser.add_argument("screenshot")
    parser.add_argument("--tags", type=lambda t: t.split(","), default=None)
    parser.add_argument("--kinds", type=lambda t: t.split(","), default=[])
    parser.add_argument("--outages", type=int, default=None)
    parser.add_argument("--expect-failure", action="store_true")
    parser.add_argument("--skip-labels", action="store_true",
                        help="leave out the labels-off-the-track check (slow with many tags)")
    args = parser.parse_args()
    problems = check(args.report, args.screenshot, args)
    for problem in problems:
        print("report_check:", problem, file=sys.stderr)
    if args.expect_failure:
        if not problems:
            sys.exit("report_check: the page was expected to be caught and was not")
        sys.exit(0)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
