"""The configuration page driven in headless Chromium as a user drives it.

    page_test.py HARTDD [SCREENSHOT.png]
"""
import json
import os
import subprocess
import sys
import unittest

from selenium import webdriver
from selenium.common.exceptions import (NoSuchElementException,
                                        StaleElementReferenceException, TimeoutException)
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

from serve_support import Served, Transmitter

HARTDD = None
SCREENSHOT = None
WAIT = 30  # seconds; every wait is bounded


def css(name, attr="data-item"):
    return '[%s="%s"]' % (attr, name)


class BrowserCase(unittest.TestCase):
    """A page served by `serve()` and a headless Chromium on it, with the steps a user takes."""

    @classmethod
    def serve(cls):
        raise NotImplementedError

    @classmethod
    def setUpClass(cls):
        cls.served = cls.serve()
        options = webdriver.ChromeOptions()
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                    "--window-size=1280,1000", "--lang=en-US"):
            options.add_argument(arg)
        options.binary_location = "/usr/bin/chromium"
        cls.browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        cls.browser.set_page_load_timeout(WAIT)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        code = cls.served.stop()
        assert code == 0, "hartdd serve ended with %s on SIGTERM" % code

    # ------------------------------------------------------------ helpers

    def wait(self, condition, what):
        try:
            # The page re-renders what it shows after each answer: an element found a moment
            # ago may be gone by the time it is read, so the condition is simply asked again.
            return WebDriverWait(
                self.browser, WAIT,
                ignored_exceptions=(NoSuchElementException, StaleElementReferenceException),
            ).until(lambda b: condition(b))
        except TimeoutException:
            self.fail("waited %d s for %s" % (WAIT, what))

    def settled(self):
        """Waits until the page is not fetching what it shows next."""
        self.wait(lambda b: not self.present("main[data-busy]"), "the page to settle")

    def find(self, selector):
        return self.wait(lambda b: b.find_element(By.CSS_SELECTOR, selector)
                         if b.find_elements(By.CSS_SELECTOR, selector) else None, selector)

    def present(self, selector):
        return bool(self.browser.find_elements(By.CSS_SELECTOR, selector))

    def open_tab(self, menu):
        self.settled()
        self.find('[data-tab="%s"]' % menu).click()
        self.find('section.panel' + css(menu))

    def changed(self):
        """The names the last edit's change list shows, once it is there."""
        self.settled()
        self.find("#changes li")
        return [li.get_attribute("data-item")
                for li in self.browser.find_elements(By.CSS_SELECTOR, "#changes li")]

    def edit_text(self, name, text):
        self.settled()
        field = self.find(css(name, "data-variable"))
        field.clear()
        field.send_keys(text, Keys.ENTER)

    def choose(self, name, starts):
        select = Select(self.find("select" + css(name, "data-variable")))
        for option in select.options:
            if option.text.startswith(starts):
                option.click()
                return
        self.fail("%s offers no item starting with %r" % (name, starts))

    def offered(self, name):
        select = Select(self.find("select" + css(name, "data-variable")))
        return [o.text for o in select.options]

    def shown(self, name):
        return self.find('[data-variable="%s"]' % name).text


class PageTest(BrowserCase):
    @classmethod
    def serve(cls):
        return Served(HARTDD, transmitter=True)

    # ------------------------------------------------------------ the user's path

    def test_offline_configuration(self):
        b = self.browser
        b.get(self.served.url)
        self.find(css("plant.json", "data-dataset")).click()
        self.find("h2" + css("root_menu_OFFLINE"))
        self.assertTrue(self.present("#write-protected"))

        # Write-protected: the damping shows as read-only with the reason.
        self.open_tab("Output_Menu")
        row = self.find(".var" + css("Out_Damping"))
        self.assertIn("write protection", row.text)
        self.assertFalse(self.present("input" + css("Out_Damping", "data-variable")))

        # Release with the key code: write protection goes, as the change list shows.
        self.open_tab("Service_Functions_OFFLINE")
        self.edit_text("__QZVsingleStorage_KeyCode_Edit_offline", "738")
        self.assertIn("__QZVsingleStorage_write_protect_offline", self.changed())
        self.wait(lambda b: not self.present("#write-protected"), "write protection released")

        # Sensor 1 on 3 wires lets sensor 2 be a resistance thermometer too.
        self.open_tab("Sensor2")
        before = self.offered("Sensortype_1")
        self.assertTrue(all(t.startswith("TC") or t.startswith("Tc") for t in before), before)
        self.open_tab("Sensor1")
        self.choose("Sensor_Connection_0", "3 wire")
        self.assertIn("Sensor_Connection_0", self.changed())
        self.open_tab("Sensor2")
        after = self.offered("Sensortype_1")
        self.assertTrue(any(t.startswith("Pt100") for t in after), after)

        # A Pt100 for sensor 2: its menu shows the connection instead of the cold junction, and
        # the PV limits (PV = sensor 2) follow the new type.
        self.assertTrue(self.present(css("RJ_Mode_1")))
        self.choose("Sensortype_1", "Pt100 IEC 751")
        changes = self.changed()
        self.assertIn("sensor_lower_limit", changes)
        self.assertIn("sensor_upper_limit", changes)
        self.find(".var" + css("Sensor_Connection_1"))
        self.assertFalse(self.present(css("RJ_Mode_1")))
        self.open_tab("Output_Menu")
        self.assertEqual(self.shown("sensor_lower_limit"), "-200.00 degC")
        self.assertEqual(self.shown("sensor_upper_limit"), "850.00 degC")

        # A thermocouple for sensor 1: its menu shows the cold junction, no connection.
        self.open_tab("Sensor1")
        self.choose("Sensortype_0", "TC Type K")
        self.assertIn("Sensortype_0", self.changed())
        self.find(".var" + css("RJ_Mode_0"))
        self.assertFalse(self.present(css("Sensor_Connection_0")))

        # An out-of-range damping is refused at the field and the file stays as it was.
        self.open_tab("Output_Menu")
        saved = self.served.read("plant.json")
        self.edit_text("Out_Damping", "99")
        refusal = self.wait(
            lambda b: (lambda t: t if t else None)(
                b.find_element(By.CSS_SELECTOR, css("Out_Damping") + " .refusal").text),
            "the refusal at Out_Damping")
        self.assertIn("Out_Damping", refusal)
        self.assertIn("60", refusal)
        self.assertEqual(self.served.read("plant.json"), saved)
        self.assertEqual(
            self.find("input" + css("Out_Damping", "data-variable")).get_attribute("value"), "0")

        # A damping in range is taken.
        self.edit_text("Out_Damping", "2.5")
        self.assertEqual(self.changed(), ["Out_Damping"])
        self.assertNotEqual(self.served.read("plant.json"), saved)

        # Download to the transmitter over HART-IP: the progress bar reaches its end and the
        # summary follows.
        self.find("#download").click()
        summary = self.wait(
            lambda b: (lambda t: t if t.startswith("download") else None)(
                b.find_element(By.CSS_SELECTOR, "#transfer-summary").text),
            "the download's summary")
        self.assertRegex(summary, r"^download done: \d+ variables")
        value, top = self.wait(
            lambda b: (lambda bar: (bar.get_attribute("value"), bar.get_attribute("max")))(
                b.find_element(By.CSS_SELECTOR, "#transfer-progress")),
            "the progress bar")
        self.assertEqual(value, top)
        self.assertGreater(float(top), 10)

        # German: labels and tabs in German.
        Select(self.find("#lang")).select_by_value("de")
        self.wait(lambda b: b.find_element(By.CSS_SELECTOR, '[data-tab="Output_Menu"]').text
                  == "Ausgang", "the Output tab in German")
        label = self.find(css("Out_Damping") + " label").text
        self.assertTrue(label.startswith("Filter"), label)
        if SCREENSHOT:
            self.open_tab("Sensor1")
            b.save_screenshot(SCREENSHOT)


    def test_online_page(self):
        """The transmitter opened online: live values and their trend, methods as dialogs, an
        online change that a compare with the data set then shows."""
        b = self.browser
        device = self.served.transmitter.address
        self.served.new("site.json")
        b.get(self.served.url)

        # The data set takes what the transmitter holds, and then compares the same.
        self.find(css("site.json", "data-dataset")).click()
        self.find("h2" + css("root_menu_OFFLINE"))
        Select(self.find("#transfer-device")).select_by_value(device)
        self.find("#upload").click()
        self.wait(lambda b: b.find_element(By.CSS_SELECTOR, "#transfer-summary").text
                  .startswith("upload done"), "the upload's summary")
        self.compare_with(device)
        self.assertRegex(self.find("#compare-phase").text, r"^same: no difference in \d+ values")

        # Online: the root menu of the transmitter and its measured values, read again and
        # again with fewer commands than values (several values a command), the PV drawn as a
        # trend.
        self.find(css(device, "data-device")).click()
        self.find("h2" + css("root_menu_ONLINE"))
        self.assertTrue(self.present("#online"))
        self.wait(lambda b: int(b.find_element(By.CSS_SELECTOR, "#live-info")
                                .get_attribute("data-reads") or 0) >= 2, "two live reads")
        info = self.find("#live-info")
        self.assertLess(int(info.get_attribute("data-commands")),
                        int(info.get_attribute("data-values")), info.text)
        self.wait(lambda b: int(b.find_element(By.CSS_SELECTOR, "#trend")
                                .get_attribute("data-points") or 0) >= 2, "a trend of two points")
        self.assertTrue(self.present("#trend polyline"))
        self.assertRegex(self.find("#live " + css("Out_Value", "data-variable")).text, r"\d")
        self.assertRegex(self.find("#live " + css("Out_Value_4_20", "data-variable")).text,
                         r"\d")
        if SCREENSHOT:
            b.save_screenshot(SCREENSHOT.replace(".png", "-online.png"))

        # Released with the key code, written into the transmitter.
        self.open_tab("Service_Functions_ONLINE")
        self.edit_text("KeyCode_Edit", "738")
        self.changed()

        # A method that resets the configuration asks first; Abort there sends nothing.
        self.find(css("Method_Preset", "data-method")).click()
        self.wait(lambda b: b.find_element(By.CSS_SELECTOR, "#method-dialog")
                  .get_attribute("data-state") == "confirm", "the confirmation")
        self.assertIn("resets the configuration", self.find("#method-message").text)
        self.find("#method-abort").click()
        self.wait(lambda b: b.find_element(By.CSS_SELECTOR, "#method-dialog")
                  .get_attribute("data-state") == "done", "the dialog's end")
        self.assertIn("nothing was sent", self.find("#method-message").text)
        self.find("#method-close").click()
        self.wait(lambda b: not self.present("#method-dialog"), "the dialog closed")

        # A method run through its dialog to the end, the changes listed.
        self.open_tab("Diagnosis")
        self.find(css("HO_Method_ResetConfigChanged_1", "data-method")).click()
        self.wait(lambda b: b.find_element(By.CSS_SELECTOR, "#method-dialog")
                  .get_attribute("data-outcome") == "done", "the method's end")
        self.assertIn("done", self.find("#method-message").text)
        self.assertTrue(self.present("#method-result h4"))
        self.find("#method-close").click()
        self.wait(lambda b: not self.present("#method-dialog"), "the dialog closed")
        self.settled()
        self.find("h2" + css("root_menu_ONLINE"))

        # An online change: a new damping written into the transmitter.
        self.open_tab("Output_Menu")
        self.edit_text("Out_Damping", "4.5")
        self.assertIn("Out_Damping", self.changed())

        # The data set now differs from the transmitter in the damping, highlighted.
        self.find(css("site.json", "data-dataset")).click()
        self.find("h2" + css("root_menu_OFFLINE"))
        self.compare_with(device)
        row = self.find("#compare-table tr.differs" + css("Out_Damping"))
        self.assertIn("4.5", row.find_element(By.CSS_SELECTOR, "td.b").text)
        self.assertRegex(self.find("#compare-phase").text, r"^\d+ of \d+ values differ")

    def compare_with(self, device):
        self.settled()
        Select(self.find("#compare-with")).select_by_value("device:" + device)
        self.find("#compare-run").click()
        self.wait(lambda b: b.find_element(By.CSS_SELECTOR, "#compare")
                  .get_attribute("data-state") == "done", "the comparison")


class ScanPageTest(BrowserCase):
    """`hartdd serve --scan`: the three transmitters of one line, each its own entry."""

    @classmethod
    def serve(cls):
        cls.line = Transmitter(HARTDD, None, ("--devices", "3"))
        try:
            return Served(HARTDD, extra=("--device", cls.line.address, "--scan", "0-2"))
        except Exception:
            cls.line.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            super().tearDownClass()
        finally:
            cls.line.stop()

    def read_back(self, polling, name):
        """A value of the transmitter at `polling`, read by `hartdd upload` and `hartdd get`."""
        path = os.path.join(self.served.folder, "read-back-%d.json" % polling)
        if os.path.exists(path):
            os.remove(path)
        subprocess.run([HARTDD, "upload", path, "--device", self.line.address,
                        "--polling-address", str(polling)], check=True, capture_output=True)
        out = subprocess.run([HARTDD, "get", path, "--json", name], check=True,
                             capture_output=True, text=True).stdout
        return json.loads(out)[name]

    def test_each_transmitter_of_the_line_listed_and_opened(self):
        b = self.browser
        a = self.line.address
        b.get(self.served.url)
        self.find("#devices a")
        links = b.find_elements(By.CSS_SELECTOR, "#devices a")
        tags = ["KTR520", "KTR-01", "KTR-02"]
        self.assertEqual([(l.get_attribute("data-device"), l.text) for l in links],
                         [(a if i == 0 else "%s#%d" % (a, i),
                           "%s at %s, polling address %d" % (tags[i], a, i)) for i in range(3)])
        # A data set's transfer box offers the same three.
        self.find(css("plant.json", "data-dataset")).click()
        self.find("h2" + css("root_menu_OFFLINE"))
        self.settled()
        self.assertEqual([o.text for o in Select(self.find("#transfer-device")).options],
                         [l.text for l in links])

        # The one at polling address 1, online: its own tag, and an edit that reaches it alone.
        self.find(css(a + "#1", "data-device")).click()
        title = self.find("h2" + css("root_menu_ONLINE"))
        self.assertIn("KTR-01 at %s, polling address 1" % a, title.text)
        self.open_tab("Identification")
        self.assertIn("KTR-01", self.find(".var" + css("tag")).text)
        self.open_tab("Service_Functions_ONLINE")
        self.edit_text("KeyCode_Edit", "738")
        self.changed()
        self.open_tab("Identification")
        self.edit_text("descriptor", "LINE ONE")
        self.assertIn("descriptor", self.changed())
        self.assertEqual(self.read_back(1, "descriptor"), "LINE ONE")
        self.assertEqual(self.read_back(0, "descriptor"), "TEMPERATURE")


if __name__ == "__main__":
    HARTDD = sys.argv[1]
    SCREENSHOT = sys.argv[2] if len(sys.argv) > 2 else None
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)
