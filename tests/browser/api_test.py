"""The JSON API of `hartdd serve`: its answers are the CLI's --json answers, and every bad
request (method, path, query, header, body) is a 4xx with a JSON error that touches no file.

    api_test.py HARTDD
"""
import http.client
import json
import os
import shutil
import signal
import subprocess
import sys
import threading
import time
import unittest
import urllib.parse

from serve_support import Served

HARTDD = None


def request(port, method, path, body=None, headers=None, timeout=30):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        conn.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
        all_headers = {"Host": "127.0.0.1:%d" % port}
        all_headers.update(headers or {})
        if body is not None:
            all_headers["Content-Length"] = str(len(body))
        for k, v in all_headers.items():
            if v is not None:
                conn.putheader(k, v)
        conn.endheaders(body)
        res = conn.getresponse()
        return res.status, res.getheader("Content-Type"), res.read()
    finally:
        conn.close()


def cli_json(*args):
    out = subprocess.run([HARTDD, *args], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


class ApiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.served = Served(HARTDD)
        s = cls.served
        # Things a path must never reach: a file beside the folder, a link to it, a folder.
        cls.outside = os.path.join(s.folder, "outside.json")
        shutil.copy(s.path("plant.json"), cls.outside)
        os.symlink(cls.outside, s.path("link.json"))
        os.mkdir(s.path("sub.json"))
        shutil.copy(s.path("plant.json"), s.path(".hidden.json"))

    @classmethod
    def tearDownClass(cls):
        assert cls.served.stop() == 0

    def read_outside(self):
        with open(self.outside, "rb") as f:
            return f.read()

    def get(self, path, **kw):
        return request(self.served.port, "GET", path, **kw)

    def post(self, path, body, **kw):
        return request(self.served.port, "POST", path, body=body, **kw)

    def json_ok(self, status, ctype, body):
        self.assertEqual(status, 200, body)
        self.assertTrue(ctype.startswith("application/json"))
        return json.loads(body)

    def test_answers_are_the_cli_answers(self):
        s = self.served
        self.assertEqual(self.json_ok(*self.get("/api/items")), cli_json("items", "--json"))
        self.assertEqual(self.json_ok(*self.get("/api/items?kind=menu")),
                         cli_json("items", "--kind", "menu", "--json"))
        self.assertEqual(self.json_ok(*self.get("/api/datasets/plant.json/tree?lang=de")),
                         cli_json("tree", "--dataset", s.path("plant.json"), "--lang", "de",
                                  "--json"))
        self.assertEqual(self.json_ok(*self.get("/api/datasets/plant.json/describe/Out_Damping")),
                         cli_json("describe", "Out_Damping", "--dataset", s.path("plant.json"),
                                  "--json"))
        sets = self.json_ok(*self.get("/api/datasets"))
        self.assertEqual([d["name"] for d in sets["datasets"]], ["plant.json"])

    def test_set_answers_as_cli_set_and_saves(self):
        s = self.served
        s.new("edit.json")
        s.new("edit-cli.json")
        for name, value in (("__QZVsingleStorage_KeyCode_Edit_offline", 738),
                            ("Sensor_Connection_0", 1), ("Out_Damping", 2.5)):
            body = json.dumps({"values": {name: value}}).encode()
            web = self.json_ok(*self.post("/api/datasets/edit.json/set", body))
            cli = cli_json("set", s.path("edit-cli.json"), "%s=%s" % (name, value), "--json")
            self.assertEqual(web, cli)
            self.assertIn(name, web["changed"])
        self.assertEqual(json.loads(s.read("edit.json"))["values"],
                         json.loads(s.read("edit-cli.json"))["values"])

    def test_bad_requests_are_4xx_json_and_touch_nothing(self):
        s = self.served
        before = {n: s.read(n) for n in ("plant.json", ".hidden.json")}
        outside = self.read_outside()
        listing = sorted(os.listdir(s.folder)), sorted(os.listdir(s.datasets))
        port = s.port
        good_set = json.dumps({"values": {"Out_Damping": 2.5}}).encode()
        cases = [
            # method, path, body, headers, expected status
            ("DELETE", "/api/items", None, {}, 405),
            ("PUT", "/api/datasets/plant.json/set", good_set, {}, 405),
            ("PATCH", "/api/datasets/plant.json/set", good_set, {}, 405),
            ("GET", "/api/datasets/plant.json/set", None, {}, 405),
            ("POST", "/api/datasets/plant.json/tree", b"{}", {}, 405),
            ("FROB", "/api/items", None, {}, 400),
            ("GET", "/api/nothing", None, {}, 404),
            ("GET", "/api", None, {}, 404),
            ("GET", "/nothing.html", None, {}, 404),
            ("GET", "/static/../api/items", None, {}, 404),
            ("GET", "/api/datasets/missing.json/tree", None, {}, 404),
            ("GET", "/api/datasets/../outside.json/tree", None, {}, 404),
            ("GET", "/api/datasets/..%2Foutside.json/tree", None, {}, 404),
            ("GET", "/api/datasets/%2E%2E/tree", None, {}, 400),
            ("GET", "/api/datasets/%2Fetc%2Fpasswd/tree", None, {}, 404),
            ("GET", "/api/datasets/link.json/tree", None, {}, 403),
            ("POST", "/api/datasets/link.json/set", good_set, {}, 403),
            ("GET", "/api/datasets/sub.json/tree", None, {}, 403),
            ("GET", "/api/datasets/.hidden.json/tree", None, {}, 400),
            ("POST", "/api/datasets/.hidden.json/set", good_set, {}, 400),
            ("GET", "/api/datasets/plant.json%00x/tree", None, {}, 400),
            ("GET", "/api/datasets/plant.json/describe/NoSuchItem", None, {}, 404),
            ("GET", "/api/datasets/plant.json/tree?lang=xx", None, {}, 400),
            ("GET", "/api/datasets/plant.json/tree?menu=NoMenu", None, {}, 404),
            ("GET", "/api/datasets/plant.json/tree?menu=Out_Damping", None, {}, 404),
            ("GET", "/api/items?kind=bogus", None, {}, 400),
            ("GET", "/api/items", None, {"Origin": "http://evil.example"}, 403),
            ("POST", "/api/datasets/plant.json/set", good_set,
             {"Origin": "http://evil.example", "Content-Type": "application/json"}, 403),
            ("GET", "/api/items", None, {"Host": "evil.example:%d" % port}, 403),
            ("GET", "/api/items", None, {"Host": None}, 403),
            ("POST", "/api/datasets/plant.json/set", b"not json", {}, 400),
            ("POST", "/api/datasets/plant.json/set", b"", {}, 400),
            ("POST", "/api/datasets/plant.json/set", b"[]", {}, 400),
            ("POST", "/api/datasets/plant.json/set", b'{"values": []}', {}, 400),
            ("POST", "/api/datasets/plant.json/set", b'{"values": {}}', {}, 400),
            ("POST", "/api/datasets/plant.json/set", b'{"values": {"A": 1}, "x": 2}', {}, 400),
            ("POST", "/api/datasets/plant.json/set", b'{"values": {"NoVar": 1}}', {}, 422),
            ("POST", "/api/datasets/plant.json/set", b'{"values": {"Out_Damping": "abc"}}', {}, 422),
            ("POST", "/api/datasets/plant.json/set", b'{"values": {"Out_Damping": [1]}}', {}, 422),
            ("POST", "/api/datasets/plant.json/set", b'{"values": {"Out_Damping": 1e999}}', {}, 400),
            # write-protected: refused by the description
            ("POST", "/api/datasets/plant.json/set", good_set, {}, 422),
            ("POST", "/api/datasets/plant.json/set",
             b'{"values": {"__QZVsingleStorage_KeyCode_Edit_offline": 738, "Out_Damping": 99}}',
             {}, 422),
            ("POST", "/api/datasets/plant.json/set", b'{"values": {"tag": "' + b"A" * 100 + b'"}}',
             {}, 422),
            ("POST", "/api/datasets/plant.json/set", b"[" * 100000, {}, 400),
            ("POST", "/api/datasets/plant.json/download", b'{"device": "sim"}', {}, 400),
            ("POST", "/api/datasets/plant.json/download", b'{"device": "sim:/tmp/x"}', {}, 400),
            ("POST", "/api/datasets/plant.json/upload", b"{}", {}, 400),
            ("POST", "/api/datasets/plant.json/upload", b"nope", {}, 400),
            ("GET", "/api/datasets/plant.json/download", None, {}, 404),
            ("POST", "/api/datasets/link.json/download", b'{"device": "sim"}', {}, 403),
            ("POST", "/api/datasets/new.txt/upload", b'{"device": "sim"}', {}, 400),
            ("POST", "/api/datasets/..%2Fx.json/upload", b'{"device": "sim"}', {}, 404),
            ("POST", "/api/datasets/plant.json/set", b"x" * (2 << 20), {}, 413),
            # transmitters: only those offered, methods by their names, answers to runs
            ("GET", "/api/device/view?device=sim", None, {}, 400),
            ("GET", "/api/device/view", None, {}, 400),
            ("POST", "/api/device/view?device=sim", b"{}", {}, 405),
            ("GET", "/api/device/live?device=sim&names=Out_Value", None, {}, 400),
            ("GET", "/api/device/live?device=sim", None, {}, 400),
            ("GET", "/api/device/live?device=sim&names=" + ",".join(["Out_Value"] * 65), None,
             {}, 400),
            ("POST", "/api/device/set", b'{"device": "sim", "values": {"Out_Damping": 1}}', {},
             400),
            ("POST", "/api/device/set", b'{"device": "sim"}', {}, 400),
            ("POST", "/api/device/set", b"[", {}, 400),
            ("GET", "/api/device/method?device=sim&method=Method_Preset", None, {}, 400),
            ("POST", "/api/device/method", b'{"device": "sim", "method": "read_certificates"}',
             {}, 400),
            ("POST", "/api/device/method", b'{"method": "read_certificates"}', {}, 400),
            ("POST", "/api/device/method", b'{"device": 1, "method": "x"}', {}, 400),
            ("POST", "/api/device/answer", b'{"run": 12345, "answer": "continue"}', {}, 404),
            ("POST", "/api/device/answer", b'{"run": 1, "answer": "maybe"}', {}, 400),
            ("POST", "/api/device/answer", b'{"run": "1", "answer": "abort"}', {}, 400),
            ("GET", "/api/device/answer", None, {}, 405),
            ("GET", "/api/device/nothing", None, {}, 404),
            ("POST", "/api/datasets/plant.json/compare", b'{"device": "sim"}', {}, 400),
            ("POST", "/api/datasets/plant.json/compare", b"{}", {}, 400),
            ("POST", "/api/datasets/plant.json/compare",
             b'{"device": "sim", "dataset": "plant.json"}', {}, 400),
            ("POST", "/api/datasets/plant.json/compare", b'{"dataset": "../outside.json"}', {},
             400),
            ("POST", "/api/datasets/plant.json/compare", b'{"dataset": "link.json"}', {}, 403),
            ("POST", "/api/datasets/plant.json/compare", b'{"dataset": "missing.json"}', {},
             404),
            ("POST", "/api/datasets/missing.json/compare", b'{"dataset": "plant.json"}', {}, 404),
            ("POST", "/api/datasets/plant.json/compare",
             b'{"dataset": "plant.json", "lang": "xx"}', {}, 400),
        ]
        for method, path, body, headers, want in cases:
            with self.subTest(method=method, path=path, body=(body or b"")[:60], headers=headers):
                status, ctype, answer = request(port, method, path, body=body, headers=headers)
                self.assertEqual(status, want, answer[:300])
                self.assertTrue((ctype or "").startswith("application/json"), ctype)
                self.assertIsInstance(json.loads(answer)["error"], str)
        # Nothing changed, nothing was added or left behind, inside or outside the folder.
        for name, content in before.items():
            self.assertEqual(s.read(name), content, name)
        self.assertEqual(self.read_outside(), outside)
        self.assertEqual((sorted(os.listdir(s.folder)), sorted(os.listdir(s.datasets))), listing)
        # The server still answers.
        self.json_ok(*self.get("/api/items"))

    def test_page_is_served_from_the_binary(self):
        status, ctype, body = self.get("/")
        self.assertEqual(status, 200)
        self.assertTrue(ctype.startswith("text/html"))
        self.assertIn(b'src="/static/app.js"', body)
        status, ctype, body = self.get("/static/app.js")
        self.assertEqual(status, 200)
        self.assertTrue(ctype.startswith("text/javascript"))


def events(port, path, body, on_event=None, timeout=120):
    """POSTs `body` and reads the event stream answered: [(event, data), ...]. `on_event` is
    called with each as it comes (to answer a method's message while the run waits)."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    got = []
    try:
        data = json.dumps(body).encode()
        conn.request("POST", path, body=data, headers={
            "Host": "127.0.0.1:%d" % port, "Content-Type": "application/json"})
        res = conn.getresponse()
        if res.status != 200:
            return res.status, json.loads(res.read())
        assert res.getheader("Content-Type").startswith("text/event-stream")
        name = None
        while True:
            line = res.readline()
            if not line:
                break
            line = line.decode().rstrip("\n")
            if line.startswith("event: "):
                name = line[7:]
            elif line.startswith("data: "):
                got.append((name, json.loads(line[6:])))
                if on_event:
                    on_event(*got[-1])
        return 200, got
    finally:
        conn.close()


class ServedJson:
    """For test cases with a server in `self.served`: a GET answered 200 as JSON, a JSON POST."""

    def get(self, path):
        status, _, body = request(self.served.port, "GET", path)
        self.assertEqual(status, 200, body)
        return json.loads(body)

    def post(self, path, doc):
        return request(self.served.port, "POST", path, body=json.dumps(doc).encode(),
                       headers={"Content-Type": "application/json"})


class OnlineTest(ServedJson, unittest.TestCase):
    """The transmitter's side of the API against the simulated transmitter over HART-IP."""

    @classmethod
    def setUpClass(cls):
        cls.served = Served(HARTDD, transmitter=True)
        cls.device = cls.served.transmitter.address

    @classmethod
    def tearDownClass(cls):
        assert cls.served.stop() == 0

    def run_method(self, method, answer, **extra):
        """Runs a method; each message is answered with `answer`. The events, in order."""
        port = self.served.port

        def reply(name, data):
            if name == "message":
                status, _, body = self.post("/api/device/answer",
                                            {"run": data["run"], "answer": answer})
                self.assertEqual(status, 200, body)

        status, got = events(port, "/api/device/method",
                             {"device": self.device, "method": method, **extra}, reply)
        self.assertEqual(status, 200, got)
        return got

    def test_online_view_and_live_values(self):
        q = "device=" + urllib.parse.quote(self.device, safe="")
        view = self.get("/api/device/view?%s&lang=en" % q)
        self.assertEqual(view["tree"]["name"], "root_menu_ONLINE")
        menus = {m["name"]: m for m in view["tree"]["items"] if m["kind"] == "menu"}
        measured = [i["name"] for i in menus["Measured_Values"]["items"]
                    if i["kind"] == "variable"]
        self.assertIn("Out_Value", measured)
        self.assertIn("Out_Value_4_20", measured)
        live = self.get("/api/device/live?%s&names=%s" % (q, ",".join(measured)))
        self.assertEqual(sorted(live["values"]), sorted(measured))
        for name in measured:
            self.assertIsInstance(live["values"][name]["value"], float, name)
        # Command 3 carries the sensor and junction values together; the PV, its loop current
        # and its percent of range come each with a parameter read of its own: four commands
        # for the six values, the fewest any choice of commands takes.
        self.assertEqual(live["commands"], 4, live)
        self.assertEqual(live["unread"], [])
        self.assertIn("shown", live["status"])
        # The same values as an upload of the same transmitter reads them.
        status, got = events(self.served.port, "/api/datasets/live.json/upload",
                             {"device": self.device})
        self.assertTrue(got[-1][1]["ok"], got[-1])
        uploaded = cli_json("get", self.served.path("live.json"), "--json", *measured)
        for name in measured:
            self.assertAlmostEqual(live["values"][name]["value"], uploaded[name], places=3)
        status, _, body = request(self.served.port, "GET",
                                  "/api/device/live?%s&names=NoSuchVariable" % q)
        self.assertEqual(status, 422, body)

    def test_method_message_answered(self):
        # read_certificates shows one message. Continue: the run ends well.
        got = self.run_method("read_certificates", "continue")
        self.assertEqual([n for n, _ in got], ["started", "message", "summary"])
        message = got[1][1]["text"]
        summary = got[-1][1]
        self.assertTrue(summary["ok"], summary)
        self.assertFalse(summary["aborted"])
        self.assertEqual(summary["messages"], [message])
        # Abort: the step fails, the method takes its abort path and the run says so.
        got = self.run_method("read_certificates", "abort", lang="de")
        summary = got[-1][1]
        self.assertEqual([n for n, _ in got], ["started", "message", "summary"])
        self.assertFalse(summary["ok"])
        self.assertTrue(summary["aborted"])
        self.assertEqual(summary["error"], "aborted by the user")
        self.assertEqual(summary["commands"], [])
        self.assertEqual(summary["changed"], {})

    def test_a_tree_follows_the_file(self):
        # A data set changed by hartdd between two requests is read anew.
        s = self.served
        s.new("changing.json")
        path = "/api/datasets/changing.json/describe/Out_Damping"
        tree = "/api/datasets/changing.json/tree?menu=Output_Menu"

        def damping():
            nodes = [self.get(tree)]
            while nodes:
                n = nodes.pop()
                if n.get("name") == "Out_Damping":
                    return n["value"]
                nodes.extend(n.get("items", []))
            self.fail("no Out_Damping in the tree")

        self.get(path)
        before = damping()
        subprocess.run([HARTDD, "set", s.path("changing.json"),
                        "__QZVsingleStorage_KeyCode_Edit_offline=738", "Out_Damping=12.5"],
                       check=True, capture_output=True)
        self.assertNotEqual(before, 12.5)
        self.assertEqual(damping(), 12.5)

    def test_a_page_gone_mid_dialog_frees_the_transmitter(self):
        # The run waits at its message; the page goes away without an answer.
        conn = http.client.HTTPConnection("127.0.0.1", self.served.port, timeout=60)
        conn.request("POST", "/api/device/method",
                     body=json.dumps({"device": self.device, "method": "read_certificates"}),
                     headers={"Host": "127.0.0.1:%d" % self.served.port,
                              "Content-Type": "application/json"})
        res = conn.getresponse()
        while not res.readline().startswith(b"event: message"):
            pass
        live = "/api/device/live?device=%s&names=Out_Value" % urllib.parse.quote(
            self.device, safe="")
        self.assertEqual(request(self.served.port, "GET", live)[0], 409)
        conn.close()
        # The run takes its abort path and lets the transmitter go.
        deadline = time.monotonic() + 60
        while request(self.served.port, "GET", live)[0] != 200:
            self.assertLess(time.monotonic(), deadline, "the transmitter stayed busy")
            time.sleep(0.2)

    def test_destructive_method_needs_confirmation(self):
        info = self.get("/api/device/method?device=%s&method=Method_Preset"
                        % urllib.parse.quote(self.device, safe=""))
        self.assertIn("resets the configuration", info["confirm"])
        live = "/api/device/live?device=%s&names=Preset,Configuration_Changed" % (
            urllib.parse.quote(self.device, safe=""))
        state = self.get(live)["values"]
        status, got = events(self.served.port, "/api/device/method",
                             {"device": self.device, "method": "Method_Preset"})
        self.assertEqual(status, 409, got)
        self.assertIn("confirmed", got["error"])
        self.assertEqual(self.get(live)["values"], state)
        info = self.get("/api/device/method?device=%s&method=ST_Method_ResetLastDiagnostic"
                        % urllib.parse.quote(self.device, safe=""))
        self.assertIsNone(info["confirm"])

    def test_compare_after_an_online_change(self):
        s = self.served
        status, got = events(s.port, "/api/datasets/site.json/upload", {"device": self.device})
        self.assertEqual(status, 200, got)
        self.assertTrue(got[-1][1]["ok"], got[-1])
        status, got = events(s.port, "/api/datasets/site.json/compare", {"device": self.device})
        self.assertEqual(status, 200, got)
        self.assertEqual(got[-1][0], "summary")
        self.assertTrue(got[-1][1]["same"], got[-1][1]["differences"])
        self.assertIn("progress", [n for n, _ in got])
        # Released with the key code and changed online: the transmitter now differs.
        status, _, body = self.post("/api/device/set", {"device": self.device,
                                                        "values": {"KeyCode_Edit": 738}})
        self.assertEqual(status, 200, body)
        status, _, body = self.post("/api/device/set", {"device": self.device,
                                                        "values": {"Out_Damping": 7.5}})
        self.assertEqual(status, 200, body)
        self.assertEqual(json.loads(body)["changed"]["Out_Damping"][1], 7.5)
        status, got = events(s.port, "/api/datasets/site.json/compare",
                             {"device": self.device, "lang": "de"})
        summary = got[-1][1]
        differs = {d["name"]: d for d in summary["differences"]}
        self.assertIn("Out_Damping", differs)
        self.assertEqual(differs["Out_Damping"]["b"], 7.5)
        row = [v for v in summary["values"] if v["name"] == "Out_Damping"][0]
        self.assertTrue(row["differs"])
        self.assertTrue(all(v["differs"] == (v["name"] in differs) for v in summary["values"]))
        # A refused online edit changes nothing.
        status, _, body = self.post("/api/device/set", {"device": self.device,
                                                        "values": {"Out_Damping": 99}})
        self.assertEqual(status, 422, body)
        status, got = events(s.port, "/api/datasets/site.json/compare", {"device": self.device})
        self.assertEqual([(d["name"], d["a"], d["b"]) for d in got[-1][1]["differences"]],
                         [(d["name"], d["a"], d["b"]) for d in summary["differences"]])
        # Two data sets compare without a transmitter.
        s.new("other.json")
        status, got = events(s.port, "/api/datasets/site.json/compare", {"dataset": "other.json"})
        self.assertEqual([n for n, _ in got], ["summary"])
        self.assertEqual(got[0][1]["b"], "other.json")

    def test_download_checks_the_transmitter_first(self):
        s = self.served
        status, got = events(s.port, "/api/datasets/mine.json/upload", {"device": self.device})
        self.assertTrue(got[-1][1]["ok"], got[-1])
        with open(s.path("mine.json")) as f:
            doc = json.load(f)
        doc["device"]["transmitter"]["device_id"] += 1
        with open(s.path("mine.json"), "w") as f:
            json.dump(doc, f)
        saved = s.read("mine.json")
        status, got = events(s.port, "/api/datasets/mine.json/download", {"device": self.device})
        summary = got[-1][1]
        self.assertFalse(summary["ok"])
        self.assertIn("force", summary["refused"])
        self.assertEqual(summary["commands"], 0)
        self.assertEqual(s.read("mine.json"), saved)


class StopTest(unittest.TestCase):
    """SIGTERM while the page's work runs: it ends after its closing steps, the server with 0."""

    def stream_until(self, served, path, body, first):
        """Starts a stream in a thread; returns (thread, events, event set once `first` came)."""
        got = []
        seen = threading.Event()

        def run():
            def note(name, data):
                if name == first:
                    seen.set()
            got.append(events(served.port, path, body, note))
            seen.set()

        t = threading.Thread(target=run)
        t.start()
        self.assertTrue(seen.wait(60), "no %s event" % first)
        return t, got

    def test_a_download_stopped_by_sigterm_puts_the_transmitter_back(self):
        # Each answer held back 100 ms, so the download is under way when the signal comes.
        served = Served(HARTDD, transmitter=True, transmitter_extra=("--answer-delay", "100"))
        try:
            device = served.transmitter.address
            subprocess.run([HARTDD, "set", served.path("plant.json"),
                            "__QZVsingleStorage_KeyCode_Edit_offline=738"],
                           check=True, capture_output=True)
            saved = served.read("plant.json")
            t, got = self.stream_until(served, "/api/datasets/plant.json/download",
                                       {"device": device}, "progress")
            served.proc.send_signal(signal.SIGTERM)
            t.join(120)
            status, streamed = got[0]
            self.assertEqual(status, 200)
            summary = streamed[-1][1]
            self.assertEqual(streamed[-1][0], "summary")
            self.assertFalse(summary["ok"])
            self.assertIn("stopping", summary["error"])
            self.assertEqual(served.read("plant.json"), saved)
            self.assertEqual(served.proc.wait(timeout=60), 0)
            # The transmitter is locked again with its download flag cleared: a new server
            # reads it as it was.
            check = Served(HARTDD, extra=("--device", device))
            try:
                q = "device=" + urllib.parse.quote(device, safe="")
                status, _, body = request(
                    check.port, "GET", "/api/device/live?%s&names=write_protect,download_flag" % q)
                self.assertEqual(status, 200, body)
                values = json.loads(body)["values"]
                self.assertEqual(values["download_flag"]["value"], 0, values)
                self.assertEqual(values["write_protect"]["value"], 1, values)
            finally:
                self.assertEqual(check.stop(), 0)
        finally:
            served.stop()

    def test_a_method_waiting_for_its_answer_is_aborted_by_sigterm(self):
        served = Served(HARTDD, transmitter=True)
        try:
            t, got = self.stream_until(served, "/api/device/method",
                                       {"device": served.transmitter.address,
                                        "method": "read_certificates"}, "message")
            served.proc.send_signal(signal.SIGTERM)
            t.join(120)
            status, streamed = got[0]
            summary = streamed[-1][1]
            self.assertEqual(streamed[-1][0], "summary")
            self.assertTrue(summary["aborted"], summary)
            self.assertEqual(served.proc.wait(timeout=60), 0)
        finally:
            served.stop()


class BusyTest(unittest.TestCase):
    """A transfer holds its own data set only: the others are served and edited meanwhile."""

    def test_only_the_transferred_data_set_waits(self):
        # Each answer held back 300 ms: the download (about 50 commands) is under way while the
        # requests come and are answered.
        served = Served(HARTDD, transmitter=True, transmitter_extra=("--answer-delay", "300"))
        try:
            served.new("other.json")
            device = served.transmitter.address

            def release(name):
                subprocess.run([HARTDD, "set", served.path(name),
                                "__QZVsingleStorage_KeyCode_Edit_offline=738"],
                               check=True, capture_output=True)
            release("plant.json")
            release("other.json")
            got = []
            under_way = threading.Event()

            def run():
                def note(name, data):
                    if name == "progress":
                        under_way.set()
                got.append(events(served.port, "/api/datasets/plant.json/download",
                                  {"device": device}, note, timeout=600))
                under_way.set()

            t = threading.Thread(target=run)
            t.start()
            self.assertTrue(under_way.wait(60), "the download never started")
            self.assertFalse(got, "the download ended before the requests: %r" % got)
            edit = {"values": {"Out_Damping": 3}}
            cases = [
                ("GET", "/api/datasets/other.json/tree", None, 200, None),
                ("GET", "/api/datasets/plant.json/tree", None, 200, None),
                ("POST", "/api/datasets/other.json/set", edit, 200, None),
                ("POST", "/api/datasets/plant.json/set", edit, 409, "busy"),
                ("POST", "/api/datasets/plant.json/download", {"device": device}, 409, "busy"),
            ]
            for method, path, body, want, text in cases:
                with self.subTest(method=method, path=path):
                    data = None if body is None else json.dumps(body).encode()
                    status, _, answer = request(served.port, method, path, data, timeout=20)
                    self.assertEqual(status, want, answer)
                    if text:
                        self.assertIn(text, json.loads(answer)["error"])
            # The requests were answered while the download still ran.
            self.assertFalse(got, "the download ended before the requests were answered")
            t.join(600)
            status, streamed = got[0]
            self.assertEqual(streamed[-1][0], "summary", streamed[-1])
            self.assertTrue(streamed[-1][1]["ok"], streamed[-1][1])
            # Once it has ended, the data set takes edits again.
            release("plant.json")
            status, _, answer = request(served.port, "POST", "/api/datasets/plant.json/set",
                                        json.dumps(edit).encode())
            self.assertEqual(status, 200, answer)
        finally:
            served.stop()


class TokenTest(unittest.TestCase):
    def test_every_request_needs_the_token(self):
        served = Served(HARTDD, extra=("--token", "s3cret"))
        try:
            port = served.port
            for path in ("/", "/static/app.js", "/api/items", "/api/datasets"):
                self.assertEqual(request(port, "GET", path)[0], 403, path)
                self.assertEqual(request(port, "GET", path,
                                         headers={"Authorization": "Bearer wrong"})[0], 403)
                self.assertEqual(request(port, "GET", path,
                                         headers={"Authorization": "Bearer s3cret"})[0], 200)
            self.assertEqual(request(port, "GET", "/api/items",
                                     headers={"Cookie": "hartdd_token=s3cret"})[0], 200)
            self.assertEqual(request(port, "GET", "/?token=s3cret")[0], 200)
        finally:
            self.assertEqual(served.stop(), 0)

    def test_other_address_without_token_gets_a_generated_one(self):
        # 0.0.0.0 binds every address: a token is generated and printed; loopback is used to
        # talk to it.
        proc = subprocess.Popen([HARTDD, "serve", "--listen", "0.0.0.0:0", "--datasets", "."],
                                stdout=subprocess.PIPE, text=True)
        try:
            first = proc.stdout.readline().strip()
            self.assertRegex(first, r"^serving on http://0\.0\.0\.0:\d+/$")
            second = proc.stdout.readline().strip()
            self.assertRegex(second, r"^token: [0-9a-f]{32} ")
            token = second.split()[1]
            port = int(first.rsplit(":", 1)[1].rstrip("/"))
            self.assertEqual(request(port, "GET", "/api/items")[0], 403)
            self.assertEqual(request(port, "GET", "/api/items",
                                     headers={"Authorization": "Bearer " + token})[0], 200)
        finally:
            proc.terminate()
            self.assertEqual(proc.wait(timeout=20), 0)
            proc.stdout.close()


if __name__ == "__main__":
    HARTDD = sys.argv[1]
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)
