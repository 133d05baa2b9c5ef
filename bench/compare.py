#!/usr/bin/env python3
"""Brisquel beside its peers on the same work, measured in one run.

Every round runs each program on each piece of work once, in a shuffled
order, so that the machine's moods fall on all of them alike; the figures
are ratios of Brisquel's time to a peer's within one round, summed up over
the rounds as median, minimum and maximum. Nothing here is an absolute
figure worth comparing across machines.

Work: three loops (integer arithmetic, a string join, an If with a Goto)
against python3, lua5.4, perl and bash; the start-up of an empty script
against `true` and `lua5.4 -e ''`; COPY against cp on one large file and on
many small ones (every copy checked with cmp); the peak memory of the
integer loop against python3's. Run through bench/compare.sh.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# ------------------------------------------------------------ programs


def find_program(name, preferred=()):
    """The system's own program before one a version manager puts first."""
    for path in preferred:
        if os.access(path, os.X_OK):
            return path
    found = shutil.which(name)
    if found is None:
        sys.exit(f"compare: {name} is missing (bash tools/install-deps.sh)")
    return found


LOOPS = {
    # name: {program: source}, with {N} for the number of passes. Each prints
    # its result once the loop is done, for the check before the timing.
    "integer": {
        "brisquel": "For !I 1 {N}\r\n  !A = !A + !I * 2 % 7\r\nNext\r\n",
        "python3": "a = 0\nfor i in range(1, {N} + 1):\n    a = a + i * 2 % 7\n",
        "lua5.4": "local a = 0\nfor i = 1, {N} do a = a + i * 2 % 7 end\n",
        "perl": "my $a = 0;\nfor my $i (1 .. {N}) { $a = $a + $i * 2 % 7 }\n",
        "bash": "a=0\nfor ((i = 1; i <= {N}; i++)); do a=$((a + i * 2 % 7)); done\n",
    },
    "string": {
        "brisquel": "For !I 1 {N}\r\n  $S = \"x\" & $!I\r\nNext\r\n",
        "python3": "s = ''\nfor i in range(1, {N} + 1):\n    s = 'x' + str(i)\n",
        "lua5.4": "local s = ''\nfor i = 1, {N} do s = 'x' .. i end\n",
        "perl": "my $s = '';\nfor my $i (1 .. {N}) { $s = 'x' . $i }\n",
        "bash": "s=\nfor ((i = 1; i <= {N}; i++)); do s=\"x$i\"; done\n",
    },
    "if-goto": {
        "brisquel": ("For !I 1 {N}\r\n  If !I % 3 = 0 Goto Skip\r\n"
                     "  !A = !A + 1\r\n:Skip\r\nNext\r\n"),
        "python3": ("a = 0\nfor i in range(1, {N} + 1):\n"
                    "    if i % 3 == 0:\n        continue\n    a = a + 1\n"),
        "lua5.4": ("local a = 0\nfor i = 1, {N} do\n"
                   "  if i % 3 == 0 then goto skip end\n  a = a + 1\n"
                   "  ::skip::\nend\n"),
        "perl": ("my $a = 0;\nfor my $i (1 .. {N}) {\n"
                 "  next if $i % 3 == 0;\n  $a = $a + 1;\n}\n"),
        "bash": ("a=0\nfor ((i = 1; i <= {N}; i++)); do\n"
                 "  (( i % 3 == 0 )) && continue\n  a=$((a + 1))\ndone\n"),
    },
}

# What each loop prints at its end, by program, for the check.
RESULTS = {
    "integer": {"brisquel": "Message $!A\r\n", "python3": "print(a)\n",
                "lua5.4": "print(a)\n", "perl": "print \"$a\\n\";\n",
                "bash": "echo $a\n"},
    "string": {"brisquel": "Message $S\r\n", "python3": "print(s)\n",
               "lua5.4": "print(s)\n", "perl": "print \"$s\\n\";\n",
               "bash": "echo $s\n"},
    "if-goto": {"brisquel": "Message $!A\r\n", "python3": "print(a)\n",
                "lua5.4": "print(a)\n", "perl": "print \"$a\\n\";\n",
                "bash": "echo $a\n"},
}

# The command-line entry built without the editor (no Qt library mapped),
# measured beside the real program for start-up and memory.
HEADLESS = "headless"

EXTENSIONS = {"brisquel": ".bsq", "python3": ".py", "lua5.4": ".lua",
              "perl": ".pl", "bash": ".sh"}

# ------------------------------------------------------------ running


DEVNULL = os.open(os.devnull, os.O_RDWR)
TIME = "/usr/bin/time"  # GNU time, for the peak memory of one run


def run(argv, cwd, memory=False):
    """Wall seconds of one run of `argv`, and its peak resident kilobytes
    when `memory` is asked for. The peak comes from GNU time: what wait4
    reports for a child of this interpreter counts the interpreter's own
    pages, which a child shares until it execs."""
    if memory:
        report = os.path.join(cwd, "peak.txt")
        argv = [TIME, "-f", "%M", "-o", report] + argv
    actions = [(os.POSIX_SPAWN_DUP2, DEVNULL, fd) for fd in (0, 1, 2)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status = os.waitpid(pid, 0)
    seconds = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"compare: {' '.join(argv)} failed ({code})")
    kilobytes = 0
    if memory:
        with open(report) as text:
            kilobytes = int(text.read().split()[-1])
    return seconds, kilobytes


def output_of(argv, cwd):
    done = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, check=True)
    return done.stdout + done.stderr


class Bench:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="brisquel-compare-")
        self.brisquel = os.path.abspath(args.brisquel)
        self.headless = (os.path.abspath(args.headless_binary)
                         if args.headless_binary else None)
        self.peers = {
            "python3": find_program("python3", ["/usr/bin/python3"]),
            "lua5.4": find_program("lua5.4", ["/usr/bin/lua5.4"]),
            "perl": find_program("perl", ["/usr/bin/perl"]),
            "bash": find_program("bash", ["/usr/bin/bash", "/bin/bash"]),
            "true": find_program("true", ["/usr/bin/true", "/bin/true"]),
            "cp": find_program("cp", ["/usr/bin/cp", "/bin/cp"]),
            "cmp": find_program("cmp", ["/usr/bin/cmp"]),
        }
        if not os.access(TIME, os.X_OK):
            sys.exit(f"compare: {TIME} is missing (bash tools/install-deps.sh)")
        # Brisquel's config and temporary files stay inside the work area.
        os.environ["HOME"] = self.work
        os.environ["XDG_CONFIG_HOME"] = os.path.join(self.work, "config")
        os.environ.pop("DISPLAY", None)
        self.passes = {p: args.passes for p in LOOPS["integer"]}
        self.passes[HEADLESS] = args.passes
        # bash takes microseconds a pass: fewer passes, compared per pass.
        self.passes["bash"] = max(1, args.passes // args.bash_divisor)

    def path(self, *parts):
        return os.path.join(self.work, *parts)

    def write(self, name, text):
        with open(self.path(name), "w", newline="") as out:
            out.write(text)
        return self.path(name)

    def binary(self, program):
        return self.headless if program == HEADLESS else self.brisquel

    def loop_argv(self, loop, program, check=False):
        language = "brisquel" if program == HEADLESS else program
        source = LOOPS[loop][language].replace("{N}",
                                              str(self.passes[language]))
        if check:
            source += RESULTS[loop][language]
        name = f"{loop}{'-check' if check else ''}{EXTENSIONS[language]}"
        script = self.write(name, source)
        if language == "brisquel":
            answers = self.write("ok.answers", "OK\n")
            return [self.binary(program), "--headless", f"--answers={answers}",
                    script]
        return [self.peers[program], script]

    # -------------------------------------------------------- checks

    def check_loops(self):
        """Each program computes what the others do (bash on its fewer
        passes is checked against python3 on as many)."""
        for loop in LOOPS:
            seen = {}
            for program in LOOPS[loop]:
                text = output_of(self.loop_argv(loop, program, True),
                                 self.work)
                lines = [l for l in text.splitlines() if l.strip()]
                # Brisquel's box comes out as the dialog's text.
                seen[program] = next(
                    (l.strip() for l in lines
                     if not l.startswith(("==", "--", "brisquel:"))), "")
            expected = seen["python3"]
            for program in ("brisquel", "lua5.4", "perl"):
                if seen[program] != expected:
                    sys.exit(f"compare: {loop}: {program} gives "
                             f"{seen[program]!r}, python3 {expected!r}")
            # python3 once more on bash's number of passes.
            source = (LOOPS[loop]["python3"] + RESULTS[loop]["python3"])
            script = self.write(f"{loop}-bash-check.py", source.replace(
                "{N}", str(self.passes["bash"])))
            expected = output_of([self.peers["python3"], script],
                                 self.work).strip()
            if seen["bash"] != expected:
                sys.exit(f"compare: {loop}: bash gives {seen['bash']!r}, "
                         f"python3 {expected!r}")

    # -------------------------------------------------------- copies

    def prepare_copies(self):
        os.makedirs(self.path("small"))
        chunk = os.urandom(1 << 20)
        for i in range(self.args.small_files):
            with open(self.path("small", f"F{i:05d}.DAT"), "wb") as out:
                out.write(os.urandom(self.args.small_kib * 1024))
        with open(self.path("large.bin"), "wb") as out:
            for _ in range(self.args.large_mib):
                out.write(chunk)
        self.small_names = sorted(os.listdir(self.path("small")))
        self.write("copy-small.bsq", 'Copy "small\\*.*" "dst"\r\n')
        self.write("copy-large.bsq", 'Copy "large.bin" "dst"\r\n')

    def copy_argv(self, work, program):
        if program in ("brisquel", HEADLESS):
            return [self.binary(program), "--headless",
                    self.path(f"copy-{work}.bsq")]
        if work == "small":
            return ([self.peers["cp"], "--"] +
                    [os.path.join("small", n) for n in self.small_names] +
                    ["dst/"])
        return [self.peers["cp"], "--", "large.bin", "dst/"]

    def check_copy(self, work, with_cmp):
        names = self.small_names if work == "small" else ["large.bin"]
        source = "small" if work == "small" else ""
        if len(os.listdir(self.path("dst"))) != len(names):
            sys.exit(f"compare: copy {work}: files are missing")
        for name in names:
            a, b = self.path(source, name), self.path("dst", name)
            same = (subprocess.run([self.peers["cmp"], "-s", a, b]).returncode
                    == 0 if with_cmp else files_equal(a, b))
            if not same:
                sys.exit(f"compare: copy {work}: {name} differs")

    def timed_copy(self, work, program, first):
        shutil.rmtree(self.path("dst"), ignore_errors=True)
        os.makedirs(self.path("dst"))
        subprocess.run(["sync"])
        seconds, _ = run(self.copy_argv(work, program), self.work)
        self.check_copy(work, with_cmp=first)
        return seconds

    # -------------------------------------------------------- start-up

    def startup_argv(self, program):
        if program in ("brisquel", HEADLESS):
            return [self.binary(program), "--headless",
                    self.write("empty.bsq", "")]
        if program == "lua5.4":
            return [self.peers["lua5.4"], "-e", ""]
        return [self.peers["true"]]

    def timed_startup(self, program):
        argv = self.startup_argv(program)
        times = [run(argv, self.work)[0] for _ in range(self.args.starts)]
        return statistics.median(times)

    # -------------------------------------------------------- rounds

    def entries(self):
        entries = [("loop", loop, program)
                   for loop in LOOPS for program in LOOPS[loop]]
        entries += [("startup", "empty", p)
                    for p in ("brisquel", "true", "lua5.4")]
        if self.headless:
            entries += [("loop", "integer", HEADLESS),
                        ("startup", "empty", HEADLESS)]
            if not self.args.no_copy:
                entries += [("copy", w, HEADLESS) for w in ("small", "large")]
        if not self.args.no_copy:
            entries += [("copy", w, p)
                        for w in ("small", "large") for p in ("brisquel", "cp")]
        return entries

    def run_rounds(self):
        results = []  # per round: {(kind, work, program): (seconds, kb)}
        argvs = {}
        for round_number in range(self.args.rounds):
            order = self.entries()
            random.shuffle(order)
            taken = {}
            for kind, work, program in order:
                if kind == "loop":
                    key = (work, program)
                    if key not in argvs:
                        argvs[key] = self.loop_argv(work, program)
                    taken[(kind, work, program)] = run(argvs[key], self.work,
                                                      memory=True)
                elif kind == "startup":
                    taken[(kind, work, program)] = (
                        self.timed_startup(program), 0)
                else:
                    taken[(kind, work, program)] = (
                        self.timed_copy(work, program, round_number == 0), 0)
            results.append(taken)
            print(f"  round {round_number + 1} of {self.args.rounds} done",
                  file=sys.stderr)
        return results


def files_equal(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


# ------------------------------------------------------------ report


def summary(values):
    return statistics.median(values), min(values), max(values)


def report(bench, results):
    args = bench.args
    lines = []

    def ratio_row(what, ratios, goal=None, at_most=True):
        median, low, high = summary(ratios)
        met = ""
        if goal is not None:
            ok = median <= goal if at_most else median >= goal
            met = f"{'yes' if ok else 'NO'} ({'<=' if at_most else '>='} {goal:g})"
        lines.append(f"| {what} | {median:.3f} | {low:.3f} | {high:.3f} | {met} |")

    def per_pass(round_taken, loop, program):
        return round_taken[("loop", loop, program)][0] / bench.passes[program]

    lines.append("| Brisquel against | median | min | max | goal met |")
    lines.append("|---|---|---|---|---|")
    goals = {("integer", "python3"): 1.0, ("string", "python3"): 1.0}
    for loop in LOOPS:
        for peer in ("python3", "lua5.4", "perl", "bash"):
            ratios = [per_pass(r, loop, "brisquel") / per_pass(r, loop, peer)
                      for r in results]
            what = f"{loop} loop, time / {peer}'s"
            if peer == "bash":
                what += " (per pass)"
            goal = goals.get((loop, peer))
            if loop == "integer" and peer == "bash":
                # At least 20 times bash's speed: at most 1/20 of its time.
                ratio_row(what, ratios, 0.05)
            else:
                ratio_row(what, ratios, goal)
    for peer, goal in (("lua5.4", 2.0), ("true", None)):
        ratios = [r[("startup", "empty", "brisquel")][0] /
                  r[("startup", "empty", peer)][0] for r in results]
        name = "lua5.4 -e ''" if peer == "lua5.4" else "true"
        ratio_row(f"empty-script start-up, time / `{name}`'s", ratios, goal)
    if not args.no_copy:
        for work, goal in (("small", 1.1), ("large", 1.0)):
            ratios = [r[("copy", work, "brisquel")][0] /
                      r[("copy", work, "cp")][0] for r in results]
            what = (f"COPY of {args.small_files} files of {args.small_kib} KiB"
                    if work == "small" else
                    f"COPY of one {args.large_mib} MiB file")
            ratio_row(f"{what}, time / cp's", ratios, goal)
    memory = [r[("loop", "integer", "brisquel")][1] /
              r[("loop", "integer", "python3")][1] for r in results]
    ratio_row(f"peak memory of the {args.passes:,}-pass integer loop / "
              "python3's", memory, 1.0)
    if bench.headless:
        ratios = [r[("startup", "empty", HEADLESS)][0] /
                  r[("startup", "empty", "lua5.4")][0] for r in results]
        ratio_row("without the editor: empty-script start-up, time / "
                  "`lua5.4 -e ''`'s", ratios, 2.0)
        ratios = [r[("loop", "integer", HEADLESS)][1] /
                  r[("loop", "integer", "python3")][1] for r in results]
        ratio_row("without the editor: peak memory of the integer loop / "
                  "python3's", ratios, 1.0)
        if not args.no_copy:
            for work, goal in (("small", 1.1), ("large", 1.0)):
                ratios = [r[("copy", work, HEADLESS)][0] /
                          r[("copy", work, "cp")][0] for r in results]
                ratio_row(f"without the editor: COPY {work}, time / cp's",
                          ratios, goal)

    print()
    print("\n".join(lines))
    print()
    print("Medians of the times behind the ratios (seconds; memory in MB):")
    keys = sorted(results[0])
    for key in keys:
        kind, work, program = key
        seconds = statistics.median(r[key][0] for r in results)
        extra = ""
        if kind == "loop":
            mb = statistics.median(r[key][1] for r in results) / 1024
            extra = f", {bench.passes[program]:,} passes, peak {mb:.1f} MB"
        elif kind == "startup":
            extra = f" (median of {args.starts} starts)"
        print(f"  {kind:8} {work:8} {program:9} {seconds:9.4f}{extra}")


def loader_statistics(bench, program):
    """What the dynamic loader does for an empty script: libraries mapped
    and its own share of the start-up."""
    argv = bench.startup_argv(program)
    env = dict(os.environ, LD_DEBUG="libs")
    libs = subprocess.run(argv, cwd=bench.work, env=env, capture_output=True,
                          text=True).stderr
    count = sum("calling init:" in line for line in libs.splitlines())
    env = dict(os.environ, LD_DEBUG="statistics")
    stats = subprocess.run(argv, cwd=bench.work, env=env, capture_output=True,
                           text=True).stderr
    print()
    print(f"Start-up of an empty script ({os.path.basename(argv[0])}): "
          f"{count} shared libraries initialised; the loader's own figures "
          "(LD_DEBUG=statistics):")
    for line in stats.splitlines():
        text = line.split(":", 1)[-1].strip()
        if text:
            print(f"  {text}")


def idlest_core():
    """Of the cores this process may use, the one idle longest over half a
    second: on a shared machine, the one others leave alone."""
    def idle_times():
        times = {}
        with open("/proc/stat") as stat:
            for line in stat:
                name, *fields = line.split()
                if name.startswith("cpu") and name != "cpu":
                    times[int(name[3:])] = int(fields[3]) + int(fields[4])
        return times
    before = idle_times()
    time.sleep(0.5)
    after = idle_times()
    allowed = os.sched_getaffinity(0)
    return max(sorted(allowed),
               key=lambda cpu: after.get(cpu, 0) - before.get(cpu, 0))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--brisquel", required=True)
    parser.add_argument("--headless-binary", default=None,
                        help="the entry built without the editor, measured "
                             "beside it for start-up and memory")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--passes", type=int, default=10_000_000)
    parser.add_argument("--bash-divisor", type=int, default=20)
    parser.add_argument("--starts", type=int, default=20,
                        help="runs per start-up sample")
    parser.add_argument("--small-files", type=int, default=2000)
    parser.add_argument("--small-kib", type=int, default=64)
    parser.add_argument("--large-mib", type=int, default=1024)
    parser.add_argument("--no-copy", action="store_true")
    parser.add_argument("--cpu", type=int, default=None,
                        help="the core to run on (default: the idlest one "
                             "this process may use)")
    parser.add_argument("--no-pin", action="store_true")
    args = parser.parse_args()

    if not args.no_pin:
        cpu = args.cpu if args.cpu is not None else idlest_core()
        os.sched_setaffinity(0, {cpu})
        print(f"compare: pinned to core {cpu}", file=sys.stderr)
    bench = Bench(args)
    os.chdir(bench.work)
    try:
        print(f"compare: checking the programs agree", file=sys.stderr)
        bench.check_loops()
        if not args.no_copy:
            bench.prepare_copies()
        results = bench.run_rounds()
        report(bench, results)
        loader_statistics(bench, "brisquel")
        if bench.headless:
            loader_statistics(bench, HEADLESS)
    finally:
        shutil.rmtree(bench.work, ignore_errors=True)


if __name__ == "__main__":
    main()
