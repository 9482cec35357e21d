#!/usr/bin/env python3
"""Times the whole headless run as a process against copying the database's
three files as a process, in turn, several rounds, on fresh copies of one
database:

  run   `headless_run DIR EDITS`: every phase of a run in the program's
        order (loading, counting, alphabetizing, EDITS scripted changes, the
        rebuild and the replacement, with the originals' copies a first run
        makes), headless;
  copy  `headless_run --copy FROM TO`: the same program reading the three
        files and writing them as new files, each forced to disk, then the
        directory.

Each round first puts a fresh copy of the database in place and flushes
everything to disk (not timed), so neither is charged for the other's
writes. Two kinds of run: the first in a directory, which also copies the
originals to .ORG files, and a later one, where the .ORG set exists already
(the copy of it is put in place with the database). Prints the medians and
the median of the ratios run/copy of each round, for each kind and number of
edits.

  scripts/process_timing.py HEADLESS_RUN DATABASE_DIR [ROUNDS] [EDITS ...]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FILES = ("NAME2.DAT", "INDIV2.DAT", "MARR2.DAT")


def fresh_copy(database, target, originals=False):
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(target)
    for name in FILES:
        shutil.copyfile(os.path.join(database, name), os.path.join(target, name))
        if originals:
            shutil.copyfile(os.path.join(database, name), os.path.join(target, name[:-3] + "ORG"))
    os.sync()


def timed(command):
    start = time.monotonic()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    seconds = time.monotonic() - start
    if done.returncode != 0:
        raise SystemExit(f"process_timing: {' '.join(command)} failed ({done.returncode}): {done.stderr}")
    return seconds


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    runner = os.path.abspath(sys.argv[1])
    database = os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    edit_counts = [int(a) for a in sys.argv[4:]] or [0, 3000]
    work = tempfile.mkdtemp(prefix="kinlex-process-timing-", dir=os.environ.get("KINLEX_BENCH_DIR") or None)
    try:
        run_dir, copy_dir = os.path.join(work, "run"), os.path.join(work, "copy")
        for later, edits in [(later, edits) for later in (False, True) for edits in edit_counts]:
            runs, copies, ratios, works = [], [], [], []
            for round_number in range(rounds + 1):  # the first is a warm-up
                fresh_copy(database, run_dir, originals=later)
                run = timed([runner, run_dir, str(edits)])
                fresh_copy(database, run_dir)
                shutil.rmtree(copy_dir, ignore_errors=True)
                os.makedirs(copy_dir)
                os.sync()
                copy = timed([runner, "--copy", run_dir, copy_dir])
                fresh_copy(database, run_dir, originals=later)
                work_alone = timed([runner, "--file-work", run_dir, "later" if later else "first"])
                if round_number == 0:
                    continue
                runs.append(run)
                copies.append(copy)
                ratios.append(run / copy)
                works.append(work_alone / copy)
            ms = lambda v: f"{statistics.median(v) * 1000:.1f} ms"
            kind = "a later run (.ORG set made)" if later else "the first run in a directory"
            print(f"whole headless run as a process, {kind}, {edits} edits, {rounds} rounds, medians: run {ms(runs)}, "
                  f"copy of the three files with fsync {ms(copies)}; run / copy {statistics.median(ratios):.2f}x; "
                  f"its file work alone / copy {statistics.median(works):.2f}x")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
