"""Runs every example of the reference through the real program, headless,
each in a fresh directory tree, and checks what its test block promises.

An example passes when it ends with its exit status (0 unless `exit:` says
otherwise), every dialog is answered from its answers (no default is taken,
so no warning is printed), no error dialog comes up that a `shows:` line
does not name, every `shows:` text appears in what it printed, in order,
and every `trace:` text in its trace, in order.
"""

import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys
import tempfile

UNWANTED = ("Continue with next line?", "Fatal Error", "USER_BREAK",
            "brisquel: warning")


def unescape(text):
    out, i = "", 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out += {"n": "\n", "r": "\r", "t": "\t"}.get(text[i + 1],
                                                         text[i + 1])
            i += 2
        else:
            out += text[i]
            i += 1
    return out


def small_bitmap():
    """A 2 x 2 bitmap of 24 bits a pixel: red, green / blue, white."""
    rows = b"".join(row + b"\0\0" for row in (
        b"\xff\0\0" + b"\xff\xff\xff", b"\0\0\xff" + b"\0\xff\0"))
    info = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, len(rows), 2835,
                       2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0,
                         14 + len(info))
    return header + info + rows


def in_order(texts, haystack):
    """The first of `texts` that is not found after the one before it."""
    at = 0
    for text in texts:
        found = haystack.find(text, at)
        if found < 0:
            return text
        at = found + len(text)
    return None


class Sandbox:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="brisquel-example-")
        for sub in ("home/.config/brisquel", "work", "tmp"):
            os.makedirs(os.path.join(self.root, sub))
        os.makedirs(os.path.join(self.root, "run"), mode=0o700)
        self.work = os.path.join(self.root, "work")
        self.config = os.path.join(self.root, "home/.config/brisquel")

    def environment(self):
        env = {"HOME": os.path.join(self.root, "home"),
               "XDG_CONFIG_HOME": os.path.join(self.root, "home/.config"),
               "XDG_RUNTIME_DIR": os.path.join(self.root, "run"),
               "TMPDIR": os.path.join(self.root, "tmp"),
               "TZ": "UTC", "LC_ALL": "C.UTF-8"}
        for name in ("PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        return env

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def run_one(doc, example, brisquel):
    """Runs one example; returns the reason it failed, or None."""
    test = example.test
    box = Sandbox()
    try:
        argv = [brisquel, "--headless"]
        for value in test.get("option", []):
            argv.append(value.strip())
        for value in test.get("fixture", []):
            source = os.path.join(doc.source_dir, "fixtures", value + ".json")
            if not os.path.isfile(source):
                return f"no fixture {source}"
            shutil.copy(source, os.path.join(box.work, "desktop.json"))
            argv.append("--desktop-fixture=desktop.json")
        if "answer" in test:
            with open(os.path.join(box.work, "example.answers"), "w",
                      encoding="utf-8") as f:
                f.write("".join(a + "\n" for a in test["answer"]))
            argv.append("--answers=example.answers")
        trace = os.path.join(box.root, "trace.txt")
        argv.append("--trace=" + trace)
        for value in test.get("dir", []):
            os.makedirs(os.path.join(box.work, value), exist_ok=True)
        for value in test.get("file", []):
            name, sep, content = value.partition(": ")
            path = os.path.join(box.work, name.strip())
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(unescape(content) if sep else "")
        for value in test.get("bitmap", []):
            with open(os.path.join(box.work, value.strip()), "wb") as f:
                f.write(small_bitmap())
        if "drives" in test:
            with open(os.path.join(box.config, "drives.ini"), "w",
                      encoding="utf-8") as f:
                for value in test["drives"]:
                    f.write(value.replace("$WORK", box.work) + "\n")
        with open(os.path.join(box.work, "example.bsq"), "w",
                  encoding="utf-8") as f:
            f.write(example.code + "\n")
        argv.append("example.bsq")
        for value in test.get("args", []):
            argv.extend(value.split())
        try:
            run = subprocess.run(argv, cwd=box.work, env=box.environment(),
                                 stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=60)
        except subprocess.TimeoutExpired:
            return "did not end within 60 seconds"
        stderr = run.stderr.decode("utf-8", "replace")
        stdout = run.stdout.decode("utf-8", "replace")
        printed = stderr + stdout
        problem = None
        expected_exit = int(test.get("exit", ["0"])[0])
        shows = test.get("shows", [])
        if run.returncode != expected_exit:
            problem = f"exit status {run.returncode}, not {expected_exit}"
        if problem is None:
            for unwanted in UNWANTED:
                if unwanted in printed and not any(unwanted in s
                                                   for s in shows):
                    problem = f"it printed \"{unwanted}\""
                    break
        if problem is None:
            missing = in_order(shows, printed)
            if missing is not None:
                problem = f"it did not show \"{missing}\" (in order)"
        if problem is None and "trace" in test:
            with open(trace, encoding="utf-8", errors="replace") as f:
                recorded = f.read()
            missing = in_order(test["trace"], recorded)
            if missing is not None:
                problem = (f"the trace lacks \"{missing}\" (in order); it "
                           f"holds:\n{recorded}")
        if problem is not None:
            return problem + "\n--- standard error:\n" + stderr + \
                ("--- standard output:\n" + stdout if stdout else "")
        return None
    finally:
        box.remove()


def run_all(doc, brisquel, jobs, only=None):
    brisquel = os.path.abspath(brisquel)
    chosen = [e for e in doc.examples if only is None or only in e.name]
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = pool.map(lambda e: (e, run_one(doc, e, brisquel)), chosen)
        for example, problem in results:
            if problem is not None:
                failures += 1
                print(f"FAILED {example.name}: {problem}", file=sys.stderr)
    print(f"reference examples: {len(chosen) - failures} of {len(chosen)} "
          "ran as the reference says")
    return 1 if failures or not chosen else 0
