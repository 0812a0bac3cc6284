#!/usr/bin/env python3
"""vqx-cli's progress on a real pseudo-terminal and off one.

Usage: progress_pty_check.py VQX_CLI

On a terminal (the pty is the child's controlling terminal, so Ctrl+C is the
tty's own): one live line, redrawn at most 4 times a second, no wider than the
terminal, gone from the screen at the end and after Ctrl+C; --quiet writes
nothing. With standard error a pipe, the output is exactly the lines it has
always been.
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

CLI = sys.argv[1]
COLUMNS = 60
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


class Screen:
    """Just enough of a terminal: printable text, CR, LF, and ESC [ K."""

    def __init__(self, columns):
        self.columns = columns
        self.rows = [""]
        self.col = 0
        self.wrapped = False

    def feed(self, data):
        text = data.decode("utf-8", "replace")
        i = 0
        while i < len(text):
            c = text[i]
            if c == "\r":
                self.col = 0
            elif c == "\n":
                self.rows.append("")
                self.col = 0
            elif c == "\x1b" and text.startswith("\x1b[K", i):
                self.rows[-1] = self.rows[-1][: self.col]
                i += 2
            elif c >= " ":
                if self.col >= self.columns:  # the text ran past the last column
                    self.wrapped = True
                    self.rows.append("")
                    self.col = 0
                row = self.rows[-1].ljust(self.col)
                self.rows[-1] = row[: self.col] + c + row[self.col + 1 :]
                self.col += 1
            i += 1

    def visible(self):
        return [row for row in self.rows if row.strip()]


def run_on_pty(args, interrupt_when=None):
    """Runs vqx-cli with its stderr on a pty; returns (exit code, stderr bytes
    with their arrival times, stdout)."""
    out_r, out_w = os.pipe()
    pid, master = pty.fork()
    if pid == 0:
        os.close(out_r)
        os.dup2(out_w, 1)
        os.environ["TERM"] = "xterm"
        os.execv(CLI, [CLI] + args)
    os.close(out_w)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 24, COLUMNS, 0, 0))
    chunks, out, seen, sent = [], b"", b"", False
    deadline = time.monotonic() + 60
    open_fds = {master, out_r}
    while open_fds and time.monotonic() < deadline:
        ready, _, _ = select.select(list(open_fds), [], [], 0.5)
        for fd in ready:
            try:
                data = os.read(fd, 65536)
            except OSError:  # EIO: the child closed the pty
                data = b""
            if not data:
                open_fds.discard(fd)
                continue
            if fd == master:
                chunks.append((time.monotonic(), data))
                seen += data
                if interrupt_when and not sent and interrupt_when in seen:
                    os.write(master, b"\x03")  # Ctrl+C, as typed
                    sent = True
            else:
                out += data
    _, status = os.waitpid(pid, 0)
    os.close(master)
    os.close(out_r)
    return os.waitstatus_to_exitcode(status), chunks, out


def redraws(data):
    """Live lines drawn: "\\r<text>\\x1b[K" with some text (an erase alone is "\\r\\x1b[K")."""
    return data.count(b"\x1b[K") - data.count(b"\r\x1b[K")


def main():
    folder = tempfile.mkdtemp(prefix="vqx-progress-")
    try:
        # About two seconds of passes: 2 directions x 3 passes x 350 ms.
        base = ["--dir", folder, "--size", "8", "--test", "seq"]
        start = time.monotonic()
        code, chunks, out = run_on_pty(base + ["--passes", "2", "--pass-ms", "350", "--json"])
        elapsed = time.monotonic() - start
        data = b"".join(d for _, d in chunks)
        check(code == 0, "the run ends with 0, not %d" % code)
        check(out.startswith(b"{\"test\":\"seq\""), "the JSON goes to stdout: %r" % out[:60])
        screen = Screen(COLUMNS)
        screen.feed(data)
        check(not screen.wrapped, "no line wraps at %d columns" % COLUMNS)
        check(screen.visible() == [], "the final screen holds nothing: %r" % screen.visible())
        lines = [l for l in data.decode().replace("\x1b[K", "\n").split("\r") if l.strip()]
        check(any("pass 2/2" in l and "MB/s" in l and "ETA" in l for l in lines),
              "a line shows the pass, the speed and the ETA: %r" % lines[-3:])
        check(all(len(l.rstrip("\n")) < COLUMNS for l in lines), "every line fits")
        count = redraws(data)
        first = next(t for t, d in chunks if redraws(d))
        last = max(t for t, d in chunks if redraws(d))
        print("redraws: %d in %.2f s (run %.2f s)" % (count, last - first, elapsed))
        check(count >= 4, "the line is redrawn while the run goes (%d)" % count)
        # Bounded by the whole run's time, which no delay of the reader shortens.
        check(count <= 4 * elapsed + 1, "at most 4 redraws a second (%d in %.2f s)" % (count, elapsed))
        print("final screen:", screen.visible())

        # Ctrl+C while a pass runs: the run stops, cleans up, and the screen is clean.
        code, chunks, out = run_on_pty(base + ["--passes", "3", "--pass-ms", "600"],
                                       interrupt_when=b"pass 1/3")
        screen = Screen(COLUMNS)
        screen.feed(b"".join(d for _, d in chunks))
        check(code == 130, "Ctrl+C ends with 130, not %d" % code)
        check(screen.visible() == [], "after Ctrl+C the screen holds nothing: %r" % screen.visible())
        check(out == b"", "a stopped run prints no results")
        check(os.listdir(folder) == [], "the stopped run left nothing: %r" % os.listdir(folder))

        code, chunks, _ = run_on_pty(base + ["--passes", "1", "--pass-ms", "100", "--quiet"])
        check(code == 0 and chunks == [], "--quiet writes nothing: %r" % chunks[:2])

        # Not a terminal: one line per pass, byte for byte as it always was.
        piped = subprocess.run([CLI] + base + ["--passes", "1", "--pass-ms", "100"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
        check(piped.returncode == 0, "the piped run ends with 0")
        check(piped.stderr == b"Preparing...\nPreparing... Sequential Read\nSequential Read [1/1]\n"
                             b"Preparing... Sequential Write\nSequential Write [1/1]\n",
              "stderr in a pipe is as it was: %r" % piped.stderr)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
