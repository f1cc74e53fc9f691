"""The page in a real browser: a loopback server for a folder and headless
Chromium driven through chromedriver, for the browser test, the benchmark
and the screenshot.

Chromium is found on PATH (chromium, chromium-browser, google-chrome) or
in URLLIST_CHROMIUM; chromedriver on PATH or in URLLIST_CHROMEDRIVER."""
import functools
import http.server
import os
import shutil
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


class Server:
    """A static file server on 127.0.0.1 for `folder`, on a free port, in a
    thread of its own; it records each path asked for. `types` maps file
    extensions to the content types it sends for them."""

    def __init__(self, folder, types=None):
        self.paths = []
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **(types or {})}

            def log_message(self, *args):
                server.paths.append(self.path)

        handler = functools.partial(Handler, directory=str(folder))
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join()


def find(setting, names):
    path = os.environ.get(setting)
    if path:
        return path
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    raise RuntimeError(f"none of {', '.join(names)} on PATH; name it in {setting}")


class Browser:
    """Headless Chromium with a profile of its own, removed on close."""

    def __init__(self, width=1000, height=760):
        self.profile = tempfile.mkdtemp(prefix="urllist-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = find("URLLIST_CHROMIUM", ["chromium", "chromium-browser", "google-chrome"])
        # No requests of Chromium's own: this page's are the only ones.
        for flag in ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--disable-dev-shm-usage", f"--window-size={width},{height}",
                     f"--user-data-dir={self.profile}"]:
            options.add_argument(flag)
        # Chromium will not start as root without it, and it turns off its
        # protection: only then.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        service = Service(find("URLLIST_CHROMEDRIVER", ["chromedriver"]))
        self.driver = webdriver.Chrome(service=service, options=options)

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)
