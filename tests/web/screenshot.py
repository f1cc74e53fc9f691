"""Remakes docs/web.png: the page served from loopback in headless
Chromium, after one press of List parents on the example URL.

    /usr/bin/python3 tests/web/screenshot.py build/web docs/web.png"""
import sys

from selenium.webdriver.common.by import By

from browser import Browser, Server
from test_browser import last_job, listed, wait

WIDTH = 860


def viewport(d, height):
    d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                      {"width": WIDTH, "height": height, "deviceScaleFactor": 1, "mobile": False})


def main(folder, out):
    server = Server(folder)
    browser = Browser(WIDTH, 800)
    try:
        d = browser.driver
        d.get(server.url)
        wait(d, "return document.documentElement.dataset.ready === 'true'")
        before = last_job(d)
        d.find_element(By.ID, "list").click()
        listed(d, before)
        d.execute_script("document.activeElement.blur()")  # no focus ring in the picture
        # The whole page and nothing more: the viewport as tall as its content.
        viewport(d, 100)
        viewport(d, d.execute_script("return document.documentElement.scrollHeight"))
        d.save_screenshot(out)
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main(*sys.argv[1:3])
