# SPDX-License-Identifier: GPL-2.0-or-later
# grix's HTML report in a real browser (Debian's chromium, headless, cut off
# from the network): what its script shows in each game, its problems and
# ratios against the JSON report, the pixels of its map against the level's
# linedefs, that it asks the network for nothing, and CHECK_WAD's page of
# several levels.
#   grix_html_test.py CASE GRIX       CASE: dom, pixels, network, wad, largest
# Exit code 77 (a skip) when chromium or Freedoom is missing.
import json
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_page  # noqa: E402
import report_fixtures as fixtures  # noqa: E402

SKIP = 77


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def e1m1_page(grix, folder):
    """The page and the JSON report of Freedoom's E1M1 with three problem things."""
    things = fixtures.e1m1_with_problems(grix, folder)
    page = os.path.join(folder, "e1m1.html")
    result = fixtures.run_grix(grix, fixtures.FREEDOOM1, "CHECK_THINGS", "1", "1", things, "--json",
                               "--html", page)
    check(result.returncode == 1, "CHECK_THINGS should end with 1 (an error): %s" % result.stdout[-400:])
    return page, json.loads(result.stdout), fixtures.read_thing_file(things)


SHOWN = "[...%s.querySelectorAll('[data-thing]')].filter(e => getComputedStyle(e).display !== 'none')" \
        ".map(e => Number(e.dataset.thing))"


def section(level):
    """The script expression of a level's section on the page."""
    return "document.querySelector('section[data-level=\"%s\"]')" % level


def expect_markers(session, things, game, scope="document"):
    """The markers in scope (the page or a section) are one per thing, and
    those shown the things present in the game."""
    wanted = [i for i, thing in enumerate(things) if fixtures.shown_in(thing, game)]
    shown = sorted(browser_page.evaluate(session, SHOWN % scope))
    check(shown == wanted, "%s: markers of things %s shown, wanted %s" %
          (game, sorted(set(shown) ^ set(wanted))[:10], "those present"))
    total = browser_page.evaluate(session, "%s.querySelectorAll('[data-thing]').length" % scope)
    check(total == len(things), "%d markers for %d things" % (total, len(things)))


def expect_problems(session, report, scope="document"):
    """A ring per problem of a thing in scope, where the thing is, its message
    on hover; an entry per problem, with the text report's line."""
    problems = report["problems"]
    rings = browser_page.evaluate(session, "[...%s.querySelectorAll('[data-problem]')].map(r => "
                                           "[Number(r.dataset.problem), Number(r.getAttribute('cx')), "
                                           "Number(r.getAttribute('cy')), r.querySelector('title').textContent])"
                                  % scope)
    wanted = [[k, p["x"], -p["y"]] for k, p in enumerate(problems) if p["thing"] is not None]
    check([r[:3] for r in rings] == wanted, "rings %s, wanted %s" % (rings[:3], wanted[:3]))
    for ring in rings:
        check(problems[ring[0]]["message"] in ring[3], "ring %d's title lacks its message" % ring[0])
    items = browser_page.evaluate(session, "[...%s.querySelectorAll('[data-problem-item]')].map(i => "
                                           "[Number(i.dataset.problemItem), i.textContent])" % scope)
    check([i[0] for i in items] == list(range(len(problems))), "list entries %s" % [i[0] for i in items])
    for (k, text), problem in zip(items, problems):
        place = "level %s: " % report["level"] if problem["thing"] is None else \
            "line %d, thing %d at (%d, %d), " % (problem["line"], problem["thing"], problem["x"], problem["y"])
        check(place + ("" if problem["thing"] is None else "%s (%d): " % (problem["type_name"], problem["type"]))
              + problem["message"] in text, "entry %d reads %r" % (k, text))


def expect_ratios(session, report, scope="document"):
    """The ratios of every table cell in scope are those of the JSON report."""
    for mode, key in (("single", "skills"), ("coop", "coop")):
        for entry in report[key]:
            row = "tr[data-skill=\"%s-%d\"]" % (mode, entry["skill"])
            for name, value in entry["ratios"].items():
                cell = browser_page.evaluate(
                    session, "%s.querySelector('%s td[data-ratio=\"%s\"]').textContent" % (scope, row, name))
                check(abs(float(cell) - value) < 0.006, "%s %s: page %s, JSON %s" % (row, name, cell, value))


def case_dom(grix, folder):
    page, report, things = e1m1_page(grix, folder)
    session = browser_page.open_browser()
    try:
        browser_page.load(session, page)
        check(browser_page.evaluate(session, "document.documentElement.dataset.game") == "single-3",
              "the page should open on single-3")
        expect_markers(session, things, "single-3")
        # molv's colours: player starts green, monsters red, the rest white.
        colours = browser_page.evaluate(session, "[...document.querySelectorAll('[data-thing]')].map(e => "
                                                 "getComputedStyle(e).stroke)")
        for index, thing in enumerate(things):
            kind = thing[3]
            wanted = "rgb(0, 170, 0)" if 1 <= kind <= 4 else "rgb(170, 0, 0)" if kind in (
                7, 9, 58, 3001, 3002, 3003, 3004, 3005, 3006) else "rgb(255, 255, 255)"
            check(colours[index] == wanted, "thing %d (type %d) drawn in %s" % (index, kind, colours[index]))
        for game in fixtures.GAMES:
            browser_page.evaluate(session, "document.querySelector('button[data-game=\"%s\"]').click()" % game)
            check(browser_page.evaluate(session, "document.documentElement.dataset.game") == game,
                  "the root should name %s" % game)
            expect_markers(session, things, game)
            chosen = browser_page.evaluate(session, "[...document.querySelectorAll('tr.chosen')]"
                                                    ".map(r => r.dataset.skill)")
            check(chosen == ([] if game == "deathmatch" else [game]), "%s: rows chosen %s" % (game, chosen))

        problems = report["problems"]
        expect_problems(session, report)
        expect_ratios(session, report)
        check(any(e["ratios"]["damage_per_health"] > 0 for e in report["skills"]), "no ratio was worked out")

        # A problem entry centres the map on its thing.
        k = next(k for k, p in enumerate(problems) if p["thing"] is not None and p["check"] == "overlap")
        browser_page.evaluate(session, "document.querySelector('[data-problem-item=\"%d\"]').click()" % k)
        view = browser_page.evaluate(session, "document.querySelector('svg.map').getAttribute('viewBox')")
        x, y, w, h = [float(v) for v in view.split()]
        check(abs(x + w / 2 - problems[k]["x"]) < 1 and abs(y + h / 2 + problems[k]["y"]) < 1,
              "after the click the view is %s, not around (%d, %d)" % (view, problems[k]["x"], problems[k]["y"]))
        zoom_and_drag(session)

        # With scripting off the page shows the game it opens on.
        browser_page.command(session, "Emulation.setScriptExecutionDisabled", {"value": True})
        browser_page.load(session, page, drawn=False)
        expect_markers(session, things, "single-3")
    finally:
        browser_page.close_browser(session)


def zoom_and_drag(session):
    """The wheel zooms about the pointer; dragging moves the map with it."""
    rect = browser_page.evaluate(session, "(() => { const svg = document.querySelector('svg.map'); "
                                          "svg.scrollIntoView(); const r = svg.getBoundingClientRect(); "
                                          "return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    before = browser_page.evaluate(session, "document.querySelector('svg.map').getAttribute('viewBox')")
    browser_page.command(session, "Input.dispatchMouseEvent", {"type": "mouseWheel", "x": rect[0], "y": rect[1],
                                                               "deltaX": 0, "deltaY": -200})
    browser_page.evaluate(session, "new Promise(r => requestAnimationFrame(r))")
    after = browser_page.evaluate(session, "document.querySelector('svg.map').getAttribute('viewBox')")
    b, a = [float(v) for v in before.split()], [float(v) for v in after.split()]
    check(a[2] < b[2] * 0.9, "the wheel did not zoom in: %s to %s" % (before, after))
    check(abs((b[0] + b[2] / 2) - (a[0] + a[2] / 2)) < 2, "the point under the pointer moved: %s to %s" %
          (before, after))
    for kind, x in (("mousePressed", rect[0]), ("mouseMoved", rect[0] + 100), ("mouseReleased", rect[0] + 100)):
        browser_page.command(session, "Input.dispatchMouseEvent", {"type": kind, "x": x, "y": rect[1],
                                                                   "button": "left", "buttons": 1, "clickCount": 1})
    dragged = [float(v) for v in browser_page.evaluate(
        session, "document.querySelector('svg.map').getAttribute('viewBox')").split()]
    check(dragged[0] < a[0] and abs(dragged[1] - a[1]) < 0.5, "dragging right did not move the view west: %s to %s"
          % (after, dragged))


def case_pixels(grix, folder):
    page, _, _ = e1m1_page(grix, folder)
    lines = fixtures.level_lines(fixtures.FREEDOOM1, "E1M1")
    session = browser_page.open_browser(1280, 900)
    try:
        browser_page.load(session, page)
        # Only the lines: markers and rings are white and coloured too.
        browser_page.evaluate(session, "document.head.insertAdjacentHTML('beforeend', '<style>[data-thing], "
                                       ".rings, header { display: none !important; }</style>')")
        left, top, width, height = browser_page.evaluate(
            session, "(() => { const r = document.querySelector('svg.map').getBoundingClientRect(); "
                     "return [r.left, r.top, r.width, r.height]; })()")
        view = [float(v) for v in browser_page.evaluate(
            session, "document.querySelector('svg.map').getAttribute('viewBox')").split()]
        xs = [p[0] for line in lines for p in line[:2]]
        ys = [-p[1] for line in lines for p in line[:2]]
        # The view fits the level: all of it, and not much more.
        check(view[0] <= min(xs) and view[1] <= min(ys) and view[0] + view[2] >= max(xs) and
              view[1] + view[3] >= max(ys), "the view %s leaves out part of the level" % view)
        check(view[2] < 1.25 * (max(xs) - min(xs)) and view[3] < 1.25 * (max(ys) - min(ys)),
              "the view %s is far larger than the level" % view)
        shot_width, shot_height, rows = browser_page.screenshot(session)
    finally:
        browser_page.close_browser(session)
    scale = min(width / view[2], height / view[3])
    origin_x = left + (width - view[2] * scale) / 2
    origin_y = top + (height - view[3] * scale) / 2

    def screen(point):
        return origin_x + (point[0] - view[0]) * scale, origin_y + (-point[1] - view[1]) * scale

    def near(x, y, test):
        return any(test(rows[yy][xx]) for yy in range(int(y) - 1, int(y) + 2) for xx in range(int(x) - 1, int(x) + 2)
                   if 0 <= xx < shot_width and 0 <= yy < shot_height)

    bright = lambda p: min(p) >= 200  # noqa: E731
    dim = lambda p: 80 <= min(p) and max(p) <= 150 and max(p) - min(p) < 12  # noqa: E731
    for two_sided, test, name in ((False, bright, "one-sided"), (True, lambda p: dim(p) or bright(p), "two-sided")):
        sampled = [line for line in lines if line[2] == two_sided]
        missing = [line for line in sampled if not near(*screen(((line[0][0] + line[1][0]) / 2,
                                                                 (line[0][1] + line[1][1]) / 2)), test)]
        check(len(sampled) > 50 and len(missing) <= len(sampled) // 50,
              "%d of %d %s linedefs have no line pixel at their middle, such as %s" %
              (len(missing), len(sampled), name, missing[:3]))
    # Every bright pixel of the map lies on a one-sided linedef.
    mask = set()
    for start, end, two_sided in lines:
        if two_sided:
            continue
        (x1, y1), (x2, y2) = screen(start), screen(end)
        steps = int(max(abs(x2 - x1), abs(y2 - y1))) + 1
        for i in range(steps + 1):
            x, y = int(round(x1 + (x2 - x1) * i / steps)), int(round(y1 + (y2 - y1) * i / steps))
            mask.update((x + dx, y + dy) for dx in (-2, -1, 0, 1, 2) for dy in (-2, -1, 0, 1, 2))
    stray = [(x, y) for y in range(int(top), min(shot_height, int(top + height)))
             for x in range(int(left), min(shot_width, int(left + width))) if bright(rows[y][x]) and (x, y) not in mask]
    check(len(mask) > 1000 and not stray, "%d bright pixels lie on no one-sided linedef, such as %s" %
          (len(stray), stray[:5]))


def requests_of(session, page):
    _, requests = browser_page.load(session, page)
    resources = browser_page.evaluate(session, "performance.getEntriesByType('resource').map(e => e.name)")
    links = browser_page.evaluate(session, "[...document.querySelectorAll('[src], [href]')].map(e => "
                                           "e.getAttribute('src') || e.getAttribute('href'))"
                                           ".filter(u => !u.startsWith('#'))")
    return requests + resources + links


def case_network(grix, folder):
    page, _, _ = e1m1_page(grix, folder)
    text = open(page, encoding="utf-8").read()
    # A copy that fetches an image: the check must see its request.
    fetching = os.path.join(folder, "fetching.html")
    with open(fetching, "w", encoding="utf-8") as out:
        out.write(text.replace("<main>", "<main><img src=\"http://example.invalid/x.png\" alt=\"\">", 1))
    session = browser_page.open_browser()
    try:
        check(requests_of(session, page) == [], "the page made requests: %s" % requests_of(session, page))
        seen = requests_of(session, fetching)
        check(any("example.invalid" in r for r in seen), "the request of a fetching page went unseen: %s" % seen)
    finally:
        browser_page.close_browser(session)
    check(not re.search(r"(src|href)=\"(?!#)", text), "the page links to something outside itself")
    embedded = re.search(r'<script type="application/json" id="report">(.*?)</script>', text, re.S)
    check(embedded is not None and json.loads(embedded.group(1))["level"] == "E1M1",
          "the JSON report is not embedded")


def case_wad(grix, folder):
    wad, things = fixtures.three_levels(grix, folder)
    page = os.path.join(folder, "wad.html")
    result = fixtures.run_grix(grix, wad, "CHECK_WAD", "--html", page, "--json")
    check(result.returncode == 1, "CHECK_WAD should end with 1 (E1M1 has errors): %s" % result.stdout[-400:])
    report = json.loads(result.stdout)
    levels = report["levels"]
    check([level["level"] for level in levels] == list(things), "levels reported: %s" % [l["level"] for l in levels])
    session = browser_page.open_browser()
    try:
        browser_page.load(session, page)
        sections = browser_page.evaluate(session, "[...document.querySelectorAll('section[data-level]')]"
                                                  ".map(s => s.dataset.level)")
        check(sections == list(things), "sections %s" % sections)
        listed = browser_page.evaluate(session, "[...document.querySelectorAll('nav.levels tr')].slice(1).map(r => "
                                                "[...r.cells].map(c => c.textContent))")
        check(listed == [[l["level"], str(l["things"]), str(l["errors"]), str(l["warnings"])] for l in levels],
              "the list of levels reads %s" % listed)
        check(sum(l["errors"] for l in levels) == report["errors"] > 0 and report["warnings"] > 0,
              "the fixture should have errors and warnings: %s, %s" % (report["errors"], report["warnings"]))
        embedded = browser_page.evaluate(session, "JSON.parse(document.getElementById('report').textContent)")
        check(embedded == report, "the page's JSON is not that of --json")
        # Each level's WAD mean: the mean of the levels' ratios where a
        # monster is. The JSON gives them to two places, and the page the
        # mean to two places: they may differ by 0.01.
        for mode, key in (("single", "skills"), ("coop", "coop")):
            for skill in range(5):
                counted = [l[key][skill]["ratios"] for l in levels if l[key][skill]["kills"] > 0]
                for name in ("damage_per_health", "health_per_monster", "armour_per_monster"):
                    cells = browser_page.evaluate(session, "[...document.querySelectorAll('tr[data-skill=\"%s-%d\"] "
                                                           "td[data-mean=\"%s\"]')].map(c => c.textContent)"
                                                  % (mode, skill + 1, name))
                    mean = sum(r[name] for r in counted) / len(counted)
                    check(len(cells) == len(levels) and all(abs(float(c) - mean) < 0.0101 for c in cells),
                          "%s-%d %s: means %s, wanted %.2f" % (mode, skill + 1, name, cells, mean))
        # The page opens on the first level; a click on a level opens it
        # alone, with its markers, rings, entries and tables.
        for name, level in reversed(list(zip(things, levels))):
            browser_page.evaluate(session, "document.querySelector('[data-open-level=\"%s\"]').click()" % name)
            open_sections = browser_page.evaluate(session, "[...document.querySelectorAll('section[data-level]')]"
                                                           ".filter(s => getComputedStyle(s).display !== 'none')"
                                                           ".map(s => s.dataset.level)")
            check(open_sections == [name], "after the click on %s the page shows %s" % (name, open_sections))
            for game in ("single-3", "coop-5"):
                browser_page.evaluate(session, "document.querySelector('button[data-game=\"%s\"]').click()" % game)
                expect_markers(session, things[name], game, section(name))
                # A closed section hides its markers, whose own display stays.
                shown = browser_page.evaluate(session, "[...document.querySelectorAll('[data-thing]')]"
                                                       ".filter(e => e.checkVisibility()).length")
                check(shown == sum(fixtures.shown_in(t, game) for t in things[name]),
                      "%s: markers of closed levels are shown" % name)
            browser_page.evaluate(session, "document.querySelector('button[data-game=\"single-3\"]').click()")
            expect_problems(session, level, section(name))
            expect_ratios(session, level, section(name))
    finally:
        browser_page.close_browser(session)


def case_largest(grix, folder):
    wad, things_file = fixtures.largest_level(folder)
    page = os.path.join(folder, "largest.html")
    result = fixtures.run_grix(grix, wad, "CHECK_THINGS", "1", "1", things_file, "--html", page)
    check(result.returncode == 1, "CHECK_THINGS on the largest level: %s" % result.stdout[-600:])
    size = os.path.getsize(page)
    check(size < 3 * 1024 * 1024, "the page of 32,767 things holds %d bytes, not under 3 MB" % size)
    things = fixtures.read_thing_file(things_file)
    session = browser_page.open_browser()
    try:
        seconds, requests = browser_page.load(session, page)
        check(requests == [], "requests: %s" % requests[:3])
        expect_markers(session, things, "single-3")
        browser_page.evaluate(session, "document.querySelector('button[data-game=\"coop-5\"]').click()")
        expect_markers(session, things, "coop-5")
    finally:
        browser_page.close_browser(session)
    print("largest level: %d bytes, loaded and drawn in %.2f s" % (size, seconds))


def main():
    case, grix = sys.argv[1], sys.argv[2]
    if browser_page.chromium_path() is None:
        print("SKIP: chromium is not installed")
        return SKIP
    if case != "largest" and not os.path.exists(fixtures.FREEDOOM1):
        print("SKIP: %s is not installed" % fixtures.FREEDOOM1)
        return SKIP
    folder = tempfile.mkdtemp(prefix="grix-html-")
    try:
        {"dom": case_dom, "pixels": case_pixels, "network": case_network, "wad": case_wad,
         "largest": case_largest}[case](grix, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
