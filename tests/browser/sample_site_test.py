#!/usr/bin/python3
"""The sample site, run with web names on and served by a plain HTTP server
on the loopback address, as a browser sees it: headless Chromium opens the
start page of the copy and of each variant and follows every local link.
Every link must answer 200, every page must show its heading as the source
page has it (the translation variant: a heading, in English), and ё, « and
» must read right in every variant.

    sample_site_test.py LINGSITE_BATCH SOURCE_DIR

Exits 77 (skipped) when Chromium, its driver or Selenium is missing."""
import html.parser
import os
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    print("skipped: python3-selenium is not installed")
    sys.exit(77)

CHROMIUM = shutil.which("chromium")
DRIVER = shutil.which("chromedriver")
if not CHROMIUM or not DRIVER:
    print("skipped: chromium or chromium-driver is not installed")
    sys.exit(77)

# Words of the sample that hold ё, « and »; the translation variant keeps
# what the demo translator does not know.
MARKS = "ведёт рубрику «Город и люди»"
MARKS_TRANSLATED = "«City and люди»"
MOJIBAKE = ("╕", "Ё╕", "ќ", "&#", "\ufffd", "Рџ", "Ð")


class Headings(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.inside, self.text = False, ""

    def handle_starttag(self, tag, attrs):
        self.inside = self.inside or tag == "h1"

    def handle_endtag(self, tag):
        self.inside = self.inside and tag != "h1"

    def handle_data(self, data):
        if self.inside:
            self.text += data


def source_heading(path):
    parser = Headings()
    parser.feed(path.read_bytes().decode("cp1251"))
    return parser.text.strip()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    batch, source = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    site = source / "examples" / "site"
    work = pathlib.Path(tempfile.mkdtemp(prefix="lingsite-browser-"))
    try:
        out = work / "out"
        seq = work / "demo.seq"
        translator = batch.parent / "lingsite-demo-translator"
        seq.write_bytes(b'"' + str(translator).encode() + b'" "%t"\r\n')
        run = subprocess.run(
            [str(batch), "--ini", str(source / "examples" / "lingsite.ini"), "--source", str(site),
             "--dest", str(out), "--start", str(site / "start.htm"), "--seq", str(seq),
             "--web-names", "--quiet"],
            capture_output=True, text=True, timeout=300)
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            return 1
        return browse(site, out, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def browse(site, out, work):
    port = free_port()
    server = subprocess.Popen(
        [sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "--directory", str(out),
         str(port)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(port)
        return follow_links(site, port, work)
    finally:
        server.terminate()
        server.wait()


def wait_for(port):
    for _ in range(200):
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.1):
                return
        except OSError:
            time.sleep(0.05)  # the server is starting
    raise RuntimeError("the HTTP server did not start")


def follow_links(site, port, work):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for arg in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + str(work / "profile")):
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    driver.set_page_load_timeout(30)
    origin = "http://127.0.0.1:%d/" % port
    failures, pages, links = [], 0, 0
    try:
        for suffix in ("", "_t", "_k", "_m"):
            seen, queue = set(), [origin + "start%s.htm" % suffix]
            while queue:
                url = queue.pop(0)
                if url in seen:
                    continue
                seen.add(url)
                pages += 1
                driver.get(url)
                text = driver.find_element(By.TAG_NAME, "body").text
                failures += check_page(site, url, origin, text, driver)
                for attr, css in (("href", "a[href], link[href], area[href]"),
                                  ("src", "img[src], frame[src], iframe[src], script[src]")):
                    for element in driver.find_elements(By.CSS_SELECTOR, css):
                        target = urllib.parse.urldefrag(element.get_attribute(attr))[0]
                        if not target.startswith(origin):
                            continue
                        links += 1
                        status = fetch_status(target)
                        if status != 200:
                            failures.append("%s: %s answers %s" % (url, target, status))
                        elif target.endswith((".htm", ".html")):
                            queue.append(target)
    finally:
        driver.quit()
    for f in failures:
        print("FAIL", f)
    print("%d pages opened, %d local links followed, %d failures" % (pages, links, len(failures)))
    return 1 if failures or pages < 28 else 0


def fetch_status(url):
    try:
        with urllib.request.urlopen(url, timeout=10) as r:
            return r.status
    except urllib.error.HTTPError as e:
        return e.code


def check_page(site, url, origin, text, driver):
    """The page's heading as its source has it, ё « » right, nothing garbled."""
    failures = []
    rel = urllib.parse.unquote(url[len(origin):])
    stem, ext = os.path.splitext(rel)
    variant = next((v for v in ("_t", "_k", "_m") if stem.endswith(v)), "")
    source = next(p for p in site.rglob("*" + ext)
                  if str(p.relative_to(site)).lower() == (stem[:len(stem) - len(variant)] + ext).lower())
    heading = driver.find_element(By.TAG_NAME, "h1").text.strip()
    if variant != "_t" and heading != source_heading(source):
        failures.append("%s: heading %r, expected %r" % (url, heading, source_heading(source)))
    if variant == "_t" and not heading:
        failures.append("%s: no heading" % url)
    for bad in MOJIBAKE:
        if bad in text:
            failures.append("%s: garbled text %r" % (url, bad))
    if source.name == "start.htm":
        want = MARKS_TRANSLATED if variant == "_t" else MARKS
        if want not in text:
            failures.append("%s: %r not shown" % (url, want))
    return failures


if __name__ == "__main__":
    sys.exit(main())
