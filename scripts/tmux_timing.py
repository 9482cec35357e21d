#!/usr/bin/env python3
"""Times the program in a terminal (tmux) on a database, against copying the
three database files and forcing them to disk, in turn, several rounds:

  load     from the key that leaves the rules menu until the name browser
           is on the screen (loading, counting, alphabetizing);
  rebuild  from the Esc that leaves the name browser until "KINLEX has
           finished." is on the screen (new numbers, the three new files,
           the replacement);
  copy     reading NAME2.DAT, INDIV2.DAT and MARR2.DAT and writing them as
           new files, each forced to disk (fsync), then the directory.

Prints the median of each, the ratios load/copy and rebuild/copy (medians
of the ratios of each round), where the benchmark build's headless_run lies
beside the program also the ratio of the file work of a first run alone
(`headless_run --file-work DIR first`: the new files, the copies of the
originals, the journal and the renames, each forced to disk, no
processing) to the copy, the part of the rebuild's ratio that is the disk's, and the peak memory of the program (its
maximum resident set size from /usr/bin/time -v). One more run then waits in
the name browser as a user would who uses the sound-alikes: F2 (which
finishes the sound-alike index if the idle time has not), Esc, F4, then the
Esc that rebuilds; its peak memory is printed too, the one a real run with
the index reaches.

  scripts/tmux_timing.py KINLEX_BIN DATABASE_DIR [ROUNDS]

By default the Esc is sent as soon as the name browser is on the screen,
so the browser's idle time (the sound-alike index, then the copies for the
.ORG set) has next to no time. KINLEX_TIMING_PAUSE=SECONDS waits that long
in the browser first, as a user who looks at the names would; the rebuild
is still timed from the Esc, and the header says that a pause was made.

Keys are sent and the screen is looked at through one tmux client in
control mode, about every millisecond, so each time holds up to about that
much beside the program's own work.
"""
import os
import shutil
import statistics
import queue
import subprocess
import sys
import tempfile
import threading
import time

FILES = ("NAME2.DAT", "INDIV2.DAT", "MARR2.DAT")
ANSWER_TIMEOUT = 20.0  # seconds; an answer takes well under a millisecond
TRIES = 3  # times a run is begun afresh when tmux stops answering


class NoAnswer(Exception):
    """tmux stopped answering the control client: the run is begun anew."""


def tmux(socket, *args, capture=False):
    return subprocess.run(["tmux", "-L", socket, *args], check=True, text=True,
                          stdout=subprocess.PIPE if capture else subprocess.DEVNULL).stdout


class Control:
    """One tmux client in control mode, kept for the whole run: each command
    (send-keys, capture-pane) goes down one pipe and its answer comes back
    in a fraction of a millisecond, where starting a tmux client for each
    takes several, which would be counted in the times measured."""

    def __init__(self, socket):
        self.process = subprocess.Popen(["tmux", "-L", socket, "-C", "attach-session", "-t", "kinlex"],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        # The client's lines come through a queue filled by a thread of its
        # own, so that waiting for an answer can give up: now and then
        # (about one run in thirty here) tmux never answers the first
        # command after the attaching.
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.answer()  # to the attaching itself
        self.command("refresh-client -f no-output")  # no copy of the pane's output down the pipe

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line)
        self.lines.put(None)

    def answer(self, timeout=ANSWER_TIMEOUT):
        lines, inside = [], False
        end = time.monotonic() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, end - time.monotonic()))
            except queue.Empty:
                raise NoAnswer(f"tmux_timing: tmux did not answer within {timeout} s") from None
            if line is None:
                raise SystemExit("tmux_timing: the control client of tmux ended")
            line = line.rstrip("\n")
            if not inside:
                inside = line.startswith("%begin ")
            elif line.startswith("%end ") or line.startswith("%error "):
                if line.startswith("%error "):
                    raise SystemExit(f"tmux_timing: tmux refused a command: {lines}")
                return lines
            else:
                lines.append(line)

    def command(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        return self.answer()

    def send(self, key):
        self.command(f"send-keys -t kinlex {key}")

    def screen(self):
        return "\n".join(self.command("capture-pane -p -t kinlex"))

    def close(self):
        try:
            self.process.stdin.close()
        except OSError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def wait_until(control, test, what, timeout=60.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = test(control.screen())
        if found:
            return found
        time.sleep(0.0005)
    raise SystemExit(f"tmux_timing: {what} within {timeout} s")


def wait_for(control, text, timeout=60.0):
    """The moment the screen first shows the text."""
    return wait_until(control, lambda screen: text in screen and time.monotonic(), f"the screen did not show {text!r}",
                      timeout)


def wait_gone(control, text, timeout=60.0):
    return wait_until(control, lambda screen: text not in screen and time.monotonic(),
                      f"the screen still showed {text!r}", timeout)


def wait_for_any(control, texts, timeout=60.0):
    return wait_until(control, lambda screen: next((t for t in texts if t in screen), None),
                      f"the screen showed none of {texts!r}", timeout)


def use_sound_alikes(control):
    """F2 on the highlighted name (the list or the notice that there is
    none), Esc when it is a list, then F4 (the next likely misspelling or
    the notice that there is none)."""
    control.send("F2")
    shown = wait_for_any(control, ("Names that sound or look like", "No other name sounds or looks like"))
    if shown.startswith("Names"):
        control.send("Escape")
        wait_gone(control, shown)
    control.send("F4")
    wait_for_any(control, ("likely a misspelling of", "No name has a sound-alike used"))


def copy_floor(source, target):
    os.makedirs(target, exist_ok=True)
    start = time.monotonic()
    for name in FILES:
        with open(os.path.join(source, name), "rb") as f:
            data = f.read()
        fd = os.open(os.path.join(target, name), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        view = memoryview(data)
        while view:
            view = view[os.write(fd, view):]
        os.fsync(fd)
        os.close(fd)
    dfd = os.open(target, os.O_RDONLY)
    os.fsync(dfd)
    os.close(dfd)
    return time.monotonic() - start


def fresh_database(database, target):
    """A fresh copy of the database's three files in target, flushed to disk."""
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(target)
    for name in FILES:
        shutil.copyfile(os.path.join(database, name), os.path.join(target, name))
    os.sync()
    return target


def file_work_alone(runner, database, work):
    """The seconds `headless_run --file-work` takes on a fresh copy of the
    database, flushed to disk first, as a first run in its directory."""
    target = fresh_database(database, os.path.join(work, "file-work"))
    start = time.monotonic()
    subprocess.run([runner, "--file-work", target, "first"], check=True)
    return time.monotonic() - start


def one_run_once(kinlex, database, work, socket, sound_alikes=False, pause=0.0):
    run_dir = fresh_database(database, os.path.join(work, "run"))
    conf = os.path.join(work, "tmux.conf")
    with open(conf, "w") as f:
        f.write("set -s escape-time 10\nset -g default-terminal tmux-256color\n"
                "set -g remain-on-exit on\nset -g status off\n")
    time_file = os.path.join(work, "time.txt")
    command = f"exec /usr/bin/time -v -o {time_file} {kinlex} {run_dir}"
    tmux(socket, "-f", conf, "new-session", "-d", "-x", "80", "-y", "25", "-s", "kinlex", command)
    control = None
    try:
        # So that the control client attached to measure leaves the pane at
        # 80x25 (set here: tmux 3.3 stops at start with it in the file).
        tmux(socket, "set-option", "-g", "window-size", "manual")
        control = Control(socket)
        wait_for(control, "Push the F1 key")
        control.send("F1")
        wait_for(control, "Rules to follow in capitalizing")
        start = time.monotonic()
        control.send("0")
        shown = wait_for(control, "<Esc> to proceed, <Ctrl-F10>")
        load = shown - start
        if sound_alikes:
            use_sound_alikes(control)
        if pause > 0:
            time.sleep(pause)
        start = time.monotonic()
        control.send("Escape")
        finished = wait_for(control, "KINLEX has finished.")
        rebuild = finished - start
        end = time.monotonic() + 30
        while time.monotonic() < end:
            if control.command("display-message -p -t kinlex '#{pane_dead}'") == ["1"]:
                break
            time.sleep(0.01)
    finally:
        if control:
            control.close()
        subprocess.run(["tmux", "-L", socket, "kill-server"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = None
    with open(time_file) as f:
        for line in f:
            if "Maximum resident set size" in line:
                peak = int(line.split(":")[1])
    return load, rebuild, peak


def one_run(*args, **kwargs):
    """One run, begun afresh (up to TRIES times) when tmux stops answering."""
    for attempt in range(1, TRIES + 1):
        try:
            return one_run_once(*args, **kwargs)
        except NoAnswer as stopped:
            print(f"{stopped}; the run is begun again ({attempt} of {TRIES})", file=sys.stderr)
    raise SystemExit(f"tmux_timing: tmux stopped answering in each of {TRIES} tries")


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    kinlex = os.path.abspath(sys.argv[1])
    database = os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    pause = float(os.environ.get("KINLEX_TIMING_PAUSE") or 0)
    base = os.environ.get("KINLEX_BENCH_DIR") or None
    work = tempfile.mkdtemp(prefix="kinlex-tmux-timing-", dir=base)
    socket = f"kinlex-timing-{os.getpid()}"
    try:
        loads, rebuilds, copies, peaks, load_ratios, rebuild_ratios, work_ratios = [], [], [], [], [], [], []
        file_work = os.path.join(os.path.dirname(kinlex), "headless_run")
        one_run(kinlex, database, work, socket)  # warm-up
        for _ in range(rounds):
            copy = copy_floor(database, os.path.join(work, "copy"))
            load, rebuild, peak = one_run(kinlex, database, work, socket, pause=pause)
            loads.append(load)
            rebuilds.append(rebuild)
            copies.append(copy)
            peaks.append(peak)
            load_ratios.append(load / copy)
            rebuild_ratios.append(rebuild / copy)
            if os.access(file_work, os.X_OK):
                work_ratios.append(file_work_alone(file_work, database, work) / copy)
        ms = lambda v: f"{statistics.median(v) * 1000:.1f} ms"
        waited = f", {pause:g} s in the name browser before the Esc" if pause > 0 else ""
        print(f"tmux, {rounds} rounds{waited}, medians: load {ms(loads)}, rebuild {ms(rebuilds)}, "
              f"copy of the three files with fsync {ms(copies)}")
        print(f"load / copy {statistics.median(load_ratios):.2f}x   "
              f"rebuild / copy {statistics.median(rebuild_ratios):.2f}x")
        if work_ratios:
            print(f"the file work of a first run alone / copy {statistics.median(work_ratios):.2f}x")
        print(f"peak memory of the program: {max(peaks)} kB maximum resident set size (/usr/bin/time -v)")
        _, _, peak = one_run(kinlex, database, work, socket, sound_alikes=True)
        print(f"peak memory with F2 and F4 used in the name browser (the sound-alike index complete): {peak} kB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
