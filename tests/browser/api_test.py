"""The JSON API of `hartdd serve`: its answers are the CLI's --json answers, and every bad
request (method, path, query, header, body) is a 4xx with a JSON error that touches no file.

    api_test.py HARTDD
"""
import http.client
import json
import os
import shutil
import subprocess
import sys
import unittest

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
