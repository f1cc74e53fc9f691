"""The page in headless Chromium, from a loopback server, used as a person
would: typing, pressing the button and Enter, pasting, the tabs and
their keys; and what no person sees: that the page's thread keeps
painting through a pasted megabyte, and that nothing is fetched from
anywhere else, offline included.

    URLLIST_WEB_DIR=build/web /usr/bin/python3 -m pytest tests/web/test_browser.py"""
import os
import pathlib
import re
import tempfile
import time

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from browser import Browser, Server

ROOT = pathlib.Path(__file__).resolve().parents[2]
WEB = pathlib.Path(os.environ.get("URLLIST_WEB_DIR", ROOT / "build" / "web"))
# The window's example, which the page's field holds too.
EXAMPLE = re.search(r'kExampleURL\[\] = u"([^"]*)"', (ROOT / "app" / "Unit1.h").read_text()).group(1)
PAGE_FILES = {"/", "/index.html", "/app.js", "/engine.js", "/worker.js", "/style.css", "/icon.svg",
              "/urllist.js", "/urllist.wasm", "/sw.js"}


@pytest.fixture(scope="module")
def server():
    assert (WEB / "urllist.wasm").is_file(), f"no page in {WEB}: scripts/web.sh build"
    s = Server(WEB)
    yield s
    s.close()


@pytest.fixture(scope="module")
def browser():
    b = Browser()
    yield b
    b.close()


def wait(driver, script, timeout=20, *args):
    """Polls the script until it returns something true; returns that."""
    end = time.monotonic() + timeout
    while True:
        value = driver.execute_script(script, *args)
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for: {script}")
        time.sleep(0.02)


@pytest.fixture
def page(browser, server):
    """The page freshly loaded and able to work; after the test, the
    console must hold no error (a script's, a refused request's, a breach
    of the page's content security policy)."""
    d = browser.driver
    d.get_log("browser")  # what the tests before left
    d.get(server.url)
    wait(d, "return document.documentElement.dataset.ready === 'true'")
    yield d
    errors = [e["message"] for e in d.get_log("browser") if e["level"] == "SEVERE"]
    assert errors == []


def listed(d, after):
    """Waits for the listing after job `after` to end; its plain text (what
    Copy gives), the messages shown in it, and the status line."""
    wait(d, "return Number(document.documentElement.dataset.listed || 0) > arguments[0]", 60, after)
    return d.execute_script("""
        const view = document.getElementById('parents-output').cloneNode(true);
        const errors = [...view.querySelectorAll('.error')].map((e) => e.textContent);
        for (const e of view.querySelectorAll('.error')) e.remove();
        return [view.textContent, errors, document.getElementById('parents-status').textContent];""")


def last_job(d):
    return int(d.execute_script("return document.documentElement.dataset.listed || '0'"))


def type_and_list(d, *keys, clear=True):
    """Types the keys into the URL field, emptied first, the last of them
    starting a listing; returns what listed() does for it."""
    field = d.find_element(By.ID, "url")
    if clear:
        field.clear()
    before = last_job(d)
    field.send_keys(*keys)
    return listed(d, before)


def test_the_example_lists_three_lines(page):
    field = page.find_element(By.ID, "url")
    assert field.get_attribute("value") == EXAMPLE
    field.clear()
    field.send_keys(EXAMPLE)
    before = last_job(page)
    page.find_element(By.ID, "list").click()
    text, errors, status = listed(page, before)
    assert text == "http://www.example.com/docs/guide/\nhttp://www.example.com/docs/\nhttp://www.example.com/\n"
    assert page.find_element(By.ID, "parents-output").text.split("\n") == [
        "http://www.example.com/docs/guide/", "http://www.example.com/docs/", "http://www.example.com/"]
    assert errors == []
    assert status == "3 parents"


def test_enter_lists_and_shift_enter_starts_a_line(page):
    text, _, _ = type_and_list(page, "https://h/a/b/c.htm", Keys.ENTER)
    assert text == "https://h/a/b/\nhttps://h/a/\nhttps://h/\n"
    field = page.find_element(By.ID, "url")
    assert field.get_attribute("value") == "https://h/a/b/c.htm"  # Enter added no line

    # Typed as a list: Shift+Enter between the lines, a bad one among them.
    field.clear()
    field.send_keys("http://x/1/2.htm", Keys.SHIFT, Keys.ENTER, Keys.NULL, "not a url", Keys.SHIFT, Keys.ENTER,
                    Keys.NULL, "http://y/z/")
    assert field.get_attribute("value") == "http://x/1/2.htm\nnot a url\nhttp://y/z/"
    text, errors, status = type_and_list(page, Keys.ENTER, clear=False)
    # As urlkit parents --strict prints it: an empty line between listings,
    # the failed one's empty too; its message stands there on the page.
    assert text == "http://x/1/\nhttp://x/\n\n\nhttp://y/\n"
    assert errors == ["line 2: not an absolute URL [not-absolute]\n"]
    assert status.startswith("3 URLs, 3 parents, 1 error in ")
    shown = page.find_element(By.ID, "parents-output").text.split("\n")
    assert shown[:5] == ["http://x/1/", "http://x/", "", "line 2: not an absolute URL [not-absolute]", ""]


def test_a_bad_url_shows_its_error(page):
    text, errors, status = type_and_list(page, "www.example.com/docs/", Keys.ENTER)
    message = "not an absolute URL [not-absolute]"
    assert (text, errors, status) == ("", [message + "\n"], message)
    assert page.find_element(By.ID, "parents-copy").get_attribute("disabled") == "true"


def set_text(d, element, text):
    """Sets the text of a field at once, as typing it would in the end."""
    d.execute_script("arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input'));",
                     element, text)


def paste(d, element, text):
    """Puts text on the clipboard and presses Ctrl+V in the element."""
    origin = d.current_url.split("/", 3)
    d.execute_cdp_cmd("Browser.grantPermissions", {
        "origin": "/".join(origin[:3]), "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    result = d.execute_async_script(
        "const done = arguments[1];"
        "navigator.clipboard.writeText(arguments[0]).then(() => done('ok'), (e) => done(String(e)));", text)
    assert result == "ok"
    element.click()
    ActionChains(d).key_down(Keys.CONTROL).send_keys("v").key_up(Keys.CONTROL).perform()


def test_a_pasted_list(page):
    urls = ["http://a.example/x/y/z.htm", "https://b.example:8443/p/", "mailto:someone", "http://[::1]/a/b"]
    field = page.find_element(By.ID, "url")
    field.clear()
    paste(page, field, "\r\n".join(urls) + "\r\n")
    assert field.get_attribute("value").split("\n") == urls + [""]
    before = last_job(page)
    page.find_element(By.ID, "list").click()
    text, errors, status = listed(page, before)
    assert text == ("http://a.example/x/y/\nhttp://a.example/x/\nhttp://a.example/\n"
                    "\n"
                    "https://b.example:8443/\n"
                    "\n"
                    "\n"
                    "http://[::1]/a/\nhttp://[::1]/\n")
    assert errors == ["line 3: not an absolute URL [not-absolute]\n"]
    assert status.startswith("4 URLs, 6 parents, 1 error in ")


def deep_urls(size, segments):
    """URLs of `segments` directories each, `size` characters in all."""
    lines, total, n = [], 0, 0
    while total < size:
        url = f"https://host{n % 97}.example.org/" + "/".join(f"d{n % 7}{i:02d}" for i in range(segments)) \
            + f"/page{n}.html"
        lines.append(url)
        total += len(url) + 1
        n += 1
    return lines


# Each frame the page paints, the time and the progress bar's state.
FRAME_LOG = """
    window.frameLog = [];
    const progress = document.getElementById('parents-progress');
    (function frame(t) {
      window.frameLog.push([t, progress.hidden ? -1 : progress.value]);
      requestAnimationFrame(frame);
    })(performance.now());"""


def test_a_pasted_megabyte_keeps_the_page_painting(page):
    # Deep enough that the listing is long (27 million characters, near the
    # job's limit) and takes many frames' time.
    urls = deep_urls(1 << 20, 48)
    field = page.find_element(By.ID, "url")
    field.clear()
    paste(page, field, "\n".join(urls) + "\n")
    # The field keeps its first lines only; all of them are listed.
    assert page.find_element(By.ID, "pasted").is_displayed()
    assert len(field.get_attribute("value")) < 64 * 1024
    page.execute_script(FRAME_LOG)
    started = page.execute_script("return performance.now()")
    before = last_job(page)
    page.find_element(By.ID, "list").click()
    _, errors, status = listed(page, before)
    ended = page.execute_script("return window.urllistListedAt")
    assert errors == []
    assert status.startswith(f"{len(urls):,} URLs, {len(urls) * 49:,} parents in ")

    frames = [f for f in page.execute_script("return window.frameLog") if started <= f[0] <= ended]
    gaps = [b[0] - a[0] for a, b in zip(frames, frames[1:])]
    progress = sorted({value for _, value in frames if 0 < value < 1})
    report = f"{len(frames)} frames in {ended - started:.0f} ms, longest gap {max(gaps):.0f} ms, progress {progress}"
    # The page painted all along, at 20 frames a second at least, while the
    # bar moved: its thread was never held for long, though the job took
    # many frames' time.
    assert max(gaps) < 250 and len(frames) >= (ended - started) / 50, report
    if ended - started > 400:  # a machine fast enough lists it before the bar has much to show
        assert len(progress) >= 2, report
    # Beyond the lines shown, the note says how many there are.
    more = page.find_element(By.ID, "parents-more")
    assert more.is_displayed() and "Copy and Save give all of them" in more.text


def test_stop_ends_a_long_job(page):
    field = page.find_element(By.ID, "url")
    field.clear()
    urls = deep_urls(1 << 20, 40)
    total = len(urls)
    paste(page, field, "\n".join(urls))
    before = last_job(page)
    # Escape in the same task as the press, since the worker may list a
    # megabyte faster than a WebDriver round trip: the job ends after its
    # first batch at the latest.
    page.execute_script("document.getElementById('list').click();"
                        "document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape'}));")
    stop = page.find_element(By.ID, "parents-stop")
    _, _, status = listed(page, before)
    assert status.startswith("Stopped after "), status
    assert int(status.split()[2].replace(",", "")) < total, status
    assert not stop.is_displayed()
    # The worker takes the next job as before.
    page.find_element(By.ID, "pasted-clear").click()
    assert type_and_list(page, "http://h/a/b", Keys.ENTER)[0] == "http://h/a/\nhttp://h/\n"


def test_the_fields_view(page):
    tab = page.find_element(By.ID, "tab-parents")
    tab.click()
    tab.send_keys(Keys.ARROW_RIGHT)  # the tabs' keys, as in any tab list
    assert page.switch_to.active_element.get_attribute("id") == "tab-fields"
    assert page.find_element(By.ID, "view-fields").is_displayed()
    assert not page.find_element(By.ID, "view-parents").is_displayed()

    def fields(before=""):
        wait(page, "return document.getElementById('fields-json').textContent !== arguments[0]", 10, before)
        cells = page.find_elements(By.CSS_SELECTOR, "#fields-table td")
        return {c.get_attribute("data-key"): ("" if "empty" in c.get_attribute("class") else c.text) for c in cells}

    # The example, carried over from the Parents field.
    assert fields() == {"protocol": "http", "username": "", "password": "", "host": "www.example.com", "port": "",
                        "path": "/docs/guide/", "document": "index.html", "params": "", "bookmark": "",
                        "ipVersion": "IPv4"}
    box = page.find_element(By.ID, "fields-url")
    before = page.find_element(By.ID, "fields-json").text
    set_text(page, box, "https://u:pw@[::1]:8080/a\\b/c.htm?x=1&y#top")
    # A "#" after the "?" stays in the params.
    assert fields(before) == {
        "protocol": "https", "username": "u", "password": "pw", "host": "::1", "port": "8080", "path": "/a/b/",
        "document": "c.htm", "params": "x=1&y#top", "bookmark": "", "ipVersion": "IPv6"}
    record = page.find_element(By.ID, "fields-json").text
    assert record.startswith('{"protocol":"https","username":') and '"ipVersion":"IPv6"' in record


@pytest.mark.parametrize("mode, text, output", [
    ("url", "http://u:p@h:80/a b/ü.htm?q=a b#x", "http://h/a%20b/%C3%BC.htm?q=a%20b%23x"),
    ("path", "a+b c", "a%2Bb%20c"),
    ("params", "a+b c", "a+b%20c"),
    ("decode", "%C3%A9t%u00E9+x\n%41", "été+x\nA"),
])
def test_encode_and_decode(page, mode, text, output):
    page.find_element(By.ID, "tab-percent").click()
    page.find_element(By.CSS_SELECTOR, f'input[name="mode"][value="{mode}"]').click()
    set_text(page, page.find_element(By.ID, "percent-text"), text)
    wait(page, "return document.getElementById('percent-output').textContent === arguments[0]", 10, output + "\n")


def test_an_encoding_error_stands_beside_its_line(page):
    page.find_element(By.ID, "tab-percent").click()
    page.find_element(By.CSS_SELECTOR, 'input[name="mode"][value="url"]').click()
    box = page.find_element(By.ID, "percent-text")
    box.clear()
    box.send_keys("http://h/a b", Keys.ENTER, "/relative/path", Keys.ENTER, "http://h/c d")
    wait(page, "return document.querySelectorAll('#percent-output .error').length === 1")
    # The failed line keeps its place, empty, as urlkit writes one line per input.
    assert page.find_element(By.ID, "percent-output").text.split("\n") == [
        "http://h/a%20b", "line 2: empty protocol [protocol-empty]", "", "http://h/c%20d"]


def test_nothing_is_fetched_from_elsewhere_and_it_works_offline(browser):
    s = Server(WEB)
    d = browser.driver
    try:
        d.get(s.url)
        wait(d, "return document.documentElement.dataset.ready === 'true'")
        # The service worker has its copy once it is active.
        assert d.execute_async_script(
            "navigator.serviceWorker.ready.then((r) => arguments[0](r.active !== null))") is True
        others = d.execute_script(
            "return performance.getEntriesByType('resource').map((e) => e.name)"
            ".filter((n) => new URL(n).origin !== location.origin)")
        assert others == []
        assert set(p.split("?")[0] for p in s.paths) <= PAGE_FILES, s.paths
    finally:
        s.close()
    # The server is gone: the page loads from the copy and lists.
    d.get(d.current_url)
    wait(d, "return document.documentElement.dataset.ready === 'true'")
    before = last_job(d)
    d.find_element(By.ID, "list").click()
    assert listed(d, before)[0].count("\n") == 3


def test_opened_as_a_file_it_says_how_to_serve_it(browser, server):
    d = browser.driver
    # Served, the notice is gone as soon as the page starts.
    d.get(server.url)
    assert d.execute_script("return getComputedStyle(document.querySelector('.start-notice')).display") == "none"
    d.get((WEB / "index.html").resolve().as_uri())
    wait(d, "return getComputedStyle(document.querySelector('.start-notice')).visibility === 'visible'", 10)
    assert "static web server" in d.find_element(By.CSS_SELECTOR, ".start-notice").text


def test_served_from_a_folder_of_a_site(browser):
    # As any static server would put it: below other folders, the module
    # served with the type a server gives unknown files.
    with tempfile.TemporaryDirectory() as site:
        folder = pathlib.Path(site) / "tools" / "urllist"
        folder.parent.mkdir()
        folder.symlink_to(WEB.resolve(), target_is_directory=True)
        s = Server(site, types={".wasm": "application/octet-stream"})
        try:
            d = browser.driver
            d.get(s.url + "tools/urllist/")
            wait(d, "return document.documentElement.dataset.ready === 'true'")
            assert type_and_list(d, "http://h/a/b.htm", Keys.ENTER)[0] == "http://h/a/\nhttp://h/\n"
        finally:
            s.close()
