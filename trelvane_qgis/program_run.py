"""One program run: an argument list started in a folder with standard input
closed, its output streamed into the feedback, its progress onto the bar,
a cancel ending it, and a failure raised with the program's own message."""

import os
import queue
import re
import shlex
import signal
import subprocess
import threading

from qgis.core import QgsProcessingException

POLL_SECONDS = 0.05
KILL_AFTER_SECONDS = 2.0

# The lines that --progress adds to the GIS programs' standard output.
PROGRESS_LINE = re.compile(r"^progress: (\d{1,3})% (.*)$")

# The run's console is fixed: its known lines are its steps.
RUN_STEPS = (
    ("Reading ", 5),
    ("Press a key to continue...", 50),
    ("Writing list of corrections", 80),
    ("Writing Cross-section file", 90),
    ("Writing file with thalweg", 95),
    ("End of program", 100),
)


def progress_of_line(line):
    """The percentage and stage of a progress line; None for other lines."""
    match = PROGRESS_LINE.match(line)
    if not match:
        return None
    return min(int(match.group(1)), 100), match.group(2)


def run_step_of_line(line, reached):
    """The percentage that a console line of the run stands for, at least
    what was reached; the first "Reading" line counts 5, the second 25."""
    for start, percent in RUN_STEPS:
        if line.startswith(start):
            if start == "Reading " and reached >= 5:
                return max(reached, 25)
            return max(reached, percent)
    return reached


def command_line(argv, folder):
    """The command as a user would paste it into a terminal."""
    return "cd {} && {} </dev/null".format(shlex.quote(folder), shlex.join(argv))


def _read_lines(stream, name, lines):
    for raw in iter(stream.readline, b""):
        lines.put((name, raw.decode("utf-8", "replace").rstrip("\r\n")))
    stream.close()
    lines.put((name, None))


def _stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(KILL_AFTER_SECONDS)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class ProgramRun:
    """Runs argv in folder. The kind of progress: "lines" for --progress
    lines, "run" for the run's console, None for none."""

    def __init__(self, argv, folder, feedback, progress=None):
        self.argv = argv
        self.folder = folder
        self.feedback = feedback
        self.progress = progress
        self.reached = 0
        self.errors = []

    def run(self):
        name = os.path.basename(self.argv[0])
        self.feedback.pushCommandInfo(command_line(self.argv, self.folder))
        try:
            process = subprocess.Popen(
                self.argv,
                cwd=self.folder,
                stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE,
                stderr=subprocess.PIPE,
                start_new_session=True,
            )
        except OSError as error:
            raise QgsProcessingException("{} could not start: {}".format(name, error))
        self._follow(process)
        status = process.wait()
        if self.feedback.isCanceled():
            raise QgsProcessingException("{} was canceled".format(name))
        if status != 0:
            raise QgsProcessingException(self._failure(name, status))

    def _follow(self, process):
        lines = queue.Queue()
        readers = [
            threading.Thread(target=_read_lines, args=(process.stdout, "out", lines), daemon=True),
            threading.Thread(target=_read_lines, args=(process.stderr, "err", lines), daemon=True),
        ]
        for reader in readers:
            reader.start()
        open_streams = len(readers)
        while open_streams:
            if self.feedback.isCanceled() and process.poll() is None:
                _stop(process)
            try:
                stream, line = lines.get(timeout=POLL_SECONDS)
            except queue.Empty:
                continue
            if line is None:
                open_streams -= 1
            elif stream == "out":
                self._output_line(line)
            else:
                self._error_line(line)

    def _output_line(self, line):
        if self.progress == "lines":
            told = progress_of_line(line)
            if told is not None:
                self.feedback.setProgress(told[0])
                self.feedback.setProgressText(told[1])
                return
        elif self.progress == "run":
            self.reached = run_step_of_line(line, self.reached)
            self.feedback.setProgress(self.reached)
        self.feedback.pushConsoleInfo(line)

    def _error_line(self, line):
        if ": warning: " in line:
            self.feedback.pushWarning(line)
        else:
            self.feedback.reportError(line, False)
            self.errors.append(line)

    def _failure(self, name, status):
        message = "\n".join(self.errors).strip()
        if message:
            return message
        if status < 0:
            return "{} was ended by signal {}".format(name, -status)
        return "{} failed with exit status {}".format(name, status)


def run_program(argv, folder, feedback, progress=None):
    ProgramRun(argv, folder, feedback, progress).run()

