"""`hartdd serve --scan`: every transmitter on a line behind `hartdd device --devices 3` is
offered as its own entry, named with its tag and polling address, and every page operation on
one reaches that transmitter and no other (checked from outside with the CLI).

    scan_test.py HARTDD
"""
import http.client
import json
import os
import signal
import subprocess
import sys
import unittest
import urllib.parse

from api_test import ServedJson, events, request
from serve_support import Served, Transmitter

HARTDD = None
TAGS = ["KTR520", "KTR-01", "KTR-02"]


def stop_and_read_stderr(served):
    """Stops the server; its exit status and what it printed on stderr."""
    served.proc.send_signal(signal.SIGTERM)
    served.proc.wait(timeout=60)
    err = served.proc.stderr.read()
    return served.stop(), err


class ScanTest(ServedJson, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Three simulated transmitters on one HART-IP line.
        cls.line = Transmitter(HARTDD, None, ("--devices", "3"))
        # Polling address 3 answers nobody: the scan waits its reply timeout there.
        try:
            cls.served = Served(HARTDD, extra=("--device", cls.line.address, "--scan", "0-3"))
        except Exception:
            cls.line.stop()
            raise
        cls.name = [cls.line.address, cls.line.address + "#1", cls.line.address + "#2"]

    @classmethod
    def tearDownClass(cls):
        code, err = stop_and_read_stderr(cls.served)
        cls.line.stop()
        assert code == 0, err
        # What the scan found was told on stderr, before the server answered anything.
        for i, tag in enumerate(TAGS):
            assert ("found %s at %s, polling address %d\n" % (tag, cls.line.address, i)) in err, err

    def cli(self, *args):
        return subprocess.run([HARTDD, *args], check=True, capture_output=True, text=True).stdout

    def read_back(self, polling, *names):
        """The values the transmitter at `polling` holds now, read by `hartdd upload`."""
        path = os.path.join(self.served.folder, "read-back-%d.json" % polling)
        if os.path.exists(path):
            os.remove(path)
        self.cli("upload", path, "--device", self.line.address, "--polling-address", str(polling))
        return json.loads(self.cli("get", path, "--json", *names))

    def live(self, device, names):
        return self.get("/api/device/live?device=%s&names=%s"
                        % (urllib.parse.quote(device, safe=""), ",".join(names)))["values"]

    def test_every_transmitter_found_is_offered_with_its_tag(self):
        devices = self.get("/api/datasets")["devices"]
        a = self.line.address
        self.assertEqual(devices, [
            {"address": a, "polling_address": i, "tag": TAGS[i], "device": self.name[i],
             "shown": "%s at %s, polling address %d" % (TAGS[i], a, i)} for i in range(3)])
        # Each name reaches its own transmitter; "#0" names the one at polling address 0 too.
        for device, tag in zip(self.name + [a + "#0"], TAGS + ["KTR520"]):
            self.assertEqual(self.live(device, ["tag"])["tag"]["value"], tag, device)
        view = self.get("/api/device/view?device=%s" % urllib.parse.quote(self.name[2], safe=""))
        self.assertEqual(view["device"], self.name[2])
        # A polling address nobody answered at, or a line not served, is refused.
        for device in (a + "#3", a + "#x", "hart-ip://127.0.0.1:1#1", a + "#01"):
            status, _, body = request(self.served.port, "GET",
                                      "/api/device/live?device=%s&names=tag"
                                      % urllib.parse.quote(device, safe=""))
            self.assertEqual(status, 400, device)
            self.assertIn("is not a transmitter this server offers", json.loads(body)["error"])

    def test_an_online_edit_reaches_only_its_transmitter(self):
        before = [self.read_back(p, "Out_Damping")["Out_Damping"] for p in (0, 2)]
        for values in ({"KeyCode_Edit": 738}, {"Out_Damping": 7.25}):
            status, _, body = self.post("/api/device/set",
                                        {"device": self.name[1], "values": values})
            self.assertEqual(status, 200, body)
        self.assertEqual(json.loads(body)["changed"]["Out_Damping"][1], 7.25)
        self.assertEqual(self.read_back(1, "Out_Damping")["Out_Damping"], 7.25)
        self.assertEqual([self.read_back(p, "Out_Damping")["Out_Damping"] for p in (0, 2)], before)
        self.assertNotIn(7.25, before)

    def test_upload_download_and_compare_use_the_entry(self):
        s = self.served
        status, got = events(s.port, "/api/datasets/two.json/upload", {"device": self.name[2]})
        self.assertEqual(status, 200, got)
        self.assertTrue(got[-1][1]["ok"], got[-1])
        self.assertEqual(json.loads(self.cli("get", s.path("two.json"), "--json", "tag")),
                         {"tag": "KTR-02"})
        # The data set is the transmitter at polling address 2, not the one at 0.
        status, got = events(s.port, "/api/datasets/two.json/compare", {"device": self.name[2]})
        self.assertEqual(got[-1][0], "summary", got)
        self.assertTrue(got[-1][1]["same"], got[-1][1]["differences"])
        self.assertEqual(got[-1][1]["b"], "KTR-02 at %s, polling address 2" % self.line.address)
        status, got = events(s.port, "/api/datasets/two.json/compare", {"device": self.name[0]})
        self.assertIn("tag", [d["name"] for d in got[-1][1]["differences"]])
        # Changed offline and written back: the download goes to polling address 2 only.
        self.cli("set", s.path("two.json"), "__QZVsingleStorage_KeyCode_Edit_offline=738",
                 "Out_Damping=4.5")
        before = self.read_back(0, "Out_Damping")["Out_Damping"]
        status, got = events(s.port, "/api/datasets/two.json/download", {"device": self.name[2]})
        self.assertEqual(status, 200, got)
        self.assertTrue(got[-1][1]["ok"], got[-1])
        self.assertEqual(self.read_back(2, "Out_Damping", "tag"),
                         {"Out_Damping": 4.5, "tag": "KTR-02"})
        self.assertEqual(self.read_back(0, "Out_Damping")["Out_Damping"], before)
        # Into the transmitter at polling address 0 it is refused: another transmitter.
        status, got = events(s.port, "/api/datasets/two.json/download", {"device": self.name[0]})
        self.assertFalse(got[-1][1]["ok"], got[-1])
        self.assertIn("force", got[-1][1]["refused"])

    def test_a_method_holds_its_transmitter_and_not_the_line(self):
        # A method waits at its message on the transmitter at polling address 1.
        conn = http.client.HTTPConnection("127.0.0.1", self.served.port, timeout=60)
        conn.request("POST", "/api/device/method",
                     body=json.dumps({"device": self.name[1], "method": "read_certificates"}),
                     headers={"Host": "127.0.0.1:%d" % self.served.port,
                              "Content-Type": "application/json"})
        res = conn.getresponse()
        while not res.readline().startswith(b"event: message"):
            pass
        run = json.loads(res.readline().decode()[len("data: "):])["run"]
        try:
            # That one is busy; the others on its line answer meanwhile.
            live = "/api/device/live?device=%s&names=tag"
            self.assertEqual(request(self.served.port, "GET", live % urllib.parse.quote(
                self.name[1], safe=""))[0], 409)
            for i in (0, 2):
                self.assertEqual(self.live(self.name[i], ["tag"])["tag"]["value"], TAGS[i])
        finally:
            status, _, body = self.post("/api/device/answer", {"run": run, "answer": "continue"})
            self.assertEqual(status, 200, body)
            rest = res.read().decode()
            conn.close()
        self.assertIn("event: summary", rest)

    def test_a_method_dialog_names_the_transmitter(self):
        info = self.get("/api/device/method?device=%s&method=Method_Preset"
                        % urllib.parse.quote(self.name[1], safe=""))
        self.assertIn("resets the configuration of KTR-01 at %s, polling address 1"
                      % self.line.address, info["confirm"])


class ScanFailureTest(unittest.TestCase):
    def test_a_line_that_cannot_be_reached_is_reported_and_the_page_served(self):
        # Port 1 on loopback: nobody listens, the connection is refused at once.
        served = Served(HARTDD, extra=("--device", "hart-ip://127.0.0.1:1", "--scan", "0-1"))
        status, _, body = request(served.port, "GET", "/api/datasets")
        doc = json.loads(body)
        self.assertEqual((status, doc["devices"]), (200, []))
        self.assertEqual([d["name"] for d in doc["datasets"]], ["plant.json"])
        code, err = stop_and_read_stderr(served)
        self.assertEqual(code, 0, err)
        self.assertIn("scanning hart-ip://127.0.0.1:1 stopped: ", err)
        self.assertIn("no transmitter found on hart-ip://127.0.0.1:1\n", err)

    def test_without_scan_a_line_is_offered_at_polling_address_0(self):
        served = Served(HARTDD, extra=("--device", "sim"))
        try:
            status, _, body = request(served.port, "GET", "/api/datasets")
            self.assertEqual(json.loads(body)["devices"], [
                {"address": "sim", "polling_address": 0, "tag": None, "device": "sim",
                 "shown": "sim"}])
        finally:
            self.assertEqual(served.stop(), 0)


class PollingAddressTest(unittest.TestCase):
    def test_a_device_named_with_its_polling_address_is_offered_without_a_scan(self):
        line = Transmitter(HARTDD, None, ("--devices", "3"))
        try:
            a = line.address
            served = Served(HARTDD, extra=("--device", a + "#2", "--device", a,
                                           "--device", a + "#2"))
            try:
                status, _, body = request(served.port, "GET", "/api/datasets")
                self.assertEqual(json.loads(body)["devices"], [
                    {"address": a, "polling_address": 2, "tag": None, "device": a + "#2",
                     "shown": "%s, polling address 2" % a},
                    {"address": a, "polling_address": 0, "tag": None, "device": a,
                     "shown": a}])
                for device, tag in ((a + "#2", "KTR-02"), (a, "KTR520")):
                    status, _, body = request(served.port, "GET",
                                              "/api/device/live?device=%s&names=tag"
                                              % urllib.parse.quote(device, safe=""))
                    self.assertEqual(json.loads(body)["values"]["tag"]["value"], tag, body)
            finally:
                self.assertEqual(served.stop(), 0)
        finally:
            line.stop()

    def test_a_polling_address_beyond_63_is_a_usage_error(self):
        r = subprocess.run([HARTDD, "serve", "--listen", "127.0.0.1:0", "--device", "sim#64"],
                           capture_output=True, text=True, timeout=60)
        self.assertEqual((r.returncode, r.stdout), (2, ""), r.stderr)
        self.assertIn("a polling address is 0 to 63", r.stderr)


if __name__ == "__main__":
    HARTDD = sys.argv[1]
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)
