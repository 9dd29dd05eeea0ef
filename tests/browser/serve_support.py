"""Starting `hartdd serve` for the page and API tests: a folder of data sets, a server on a free
loopback port, stopped with SIGTERM at the end."""
import os
import shutil
import signal
import subprocess
import tempfile


class Transmitter:
    """`hartdd device`: the simulated transmitter over HART-IP on a free loopback port, its
    state kept in `folder` (when one is given)."""

    def __init__(self, hartdd, folder, extra=()):
        state = ("--state", os.path.join(folder, "transmitter.state")) if folder else ()
        self.proc = subprocess.Popen(
            [hartdd, "device", "--listen", "127.0.0.1:0", *state, *extra],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        first = self.proc.stdout.readline().strip()
        if not first.startswith("listening on 127.0.0.1:"):
            self.stop()
            raise RuntimeError("hartdd device said: %r" % first)
        self.address = "hart-ip://" + first[len("listening on "):]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        return self.proc.returncode


class Served:
    def __init__(self, hartdd, extra=(), transmitter=False, transmitter_extra=()):
        self.hartdd = hartdd
        self.folder = tempfile.mkdtemp(prefix="hartdd-serve-")
        self.transmitter = (Transmitter(hartdd, self.folder, transmitter_extra) if transmitter
                            else None)
        if self.transmitter:
            extra = (*extra, "--device", self.transmitter.address)
        self.datasets = os.path.join(self.folder, "sets")
        os.mkdir(self.datasets)
        self.new("plant.json")
        self.proc = subprocess.Popen(
            [hartdd, "serve", "--listen", "127.0.0.1:0", "--datasets", self.datasets, *extra],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        first = self.proc.stdout.readline().strip()
        if not first.startswith("serving on http://127.0.0.1:"):
            self.stop()
            raise RuntimeError("hartdd serve said: %r %s" % (first, self.proc.stderr.read()))
        self.url = first[len("serving on "):]
        self.port = int(self.url.rsplit(":", 1)[1].rstrip("/"))

    def new(self, name):
        subprocess.run([self.hartdd, "dataset", "new", os.path.join(self.datasets, name)],
                       check=True, stdout=subprocess.DEVNULL)

    def path(self, name):
        return os.path.join(self.datasets, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        code = self.proc.returncode
        if self.transmitter:
            self.transmitter.stop()
        self.proc.stdout.close()
        self.proc.stderr.close()
        shutil.rmtree(self.folder, ignore_errors=True)
        return code
