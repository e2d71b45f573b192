// SPDX-License-Identifier: GPL-2.0-or-later
// The style sheet and the script of the check report's page, written into it
// whole: the page loads nothing from anywhere.
#include "grix/html_report.h"

// The marker colours are molv's (EGA green, red and white); lines keep one
// pixel whatever the zoom, and sharp, so that the map reads as in the editor.
const char *const reportStyle = R"css(:root { color-scheme: dark; }
body { margin: 0; font: 14px/1.4 sans-serif; background: #111; color: #ddd; }
header { position: sticky; top: 0; z-index: 1; background: #222; padding: 6px 12px; }
h1 { font-size: 18px; margin: 0 0 4px; }
h2 { font-size: 16px; margin: 14px 0 4px; }
h3 { font-size: 14px; margin: 10px 0 4px; }
nav.games span { margin: 0 4px 0 12px; }
nav.games button { font: inherit; min-width: 2.2em; margin: 1px; background: #333; color: #ddd;
  border: 1px solid #555; border-radius: 3px; }
nav.games button[aria-pressed="true"] { background: #dd0; color: #000; }
.legend { margin-left: 16px; }
.legend i { display: inline-block; width: 10px; height: 10px; margin: 0 3px 0 10px; vertical-align: middle;
  box-sizing: border-box; }
.k2 { background: #00aa00; } .k4 { background: #aa0000; } .k15 { background: #fff; }
.ke, .kw { border: 2px solid; border-radius: 50%; }
.ke { border-color: #ff3030; } .kw { border-color: #ffc000; }
main { padding: 0 12px 12px; }
nav.levels td, nav.levels th, table.figures td, table.figures th { padding: 2px 8px; text-align: right;
  border-bottom: 1px solid #333; }
nav.levels a { color: #8cf; }
td.error { color: #ff6060; } td.warning { color: #ffc000; }
.view { display: flex; gap: 12px; align-items: flex-start; }
svg.map { flex: 1 1 auto; min-width: 0; width: 100%; height: 70vh; background: #000; cursor: grab;
  touch-action: none; }
svg.map path { fill: none; vector-effect: non-scaling-stroke; shape-rendering: crispEdges; }
.one-sided { stroke: #fff; }
.two-sided { stroke: #707070; }
[data-thing] { stroke: #fff; stroke-width: 2; }
.c2 { stroke: #00aa00; } .c4 { stroke: #aa0000; }
.off { display: none; }
.rings circle { fill: none; stroke-width: 2; vector-effect: non-scaling-stroke; }
circle.error { stroke: #ff3030; } circle.warning { stroke: #ffc000; }
circle.picked { stroke-width: 6; }
ol.problems { flex: 0 0 32em; max-height: 70vh; overflow: auto; margin: 0; padding: 0; list-style: none; }
ol.problems li { padding: 3px 6px; margin-bottom: 2px; border-left: 4px solid #555; background: #1b1b1b; }
li.error { border-left-color: #ff3030; } li.warning { border-left-color: #ffc000; }
li[data-x] { cursor: pointer; } li[data-x]:hover, li.picked { background: #303030; }
table.figures { border-collapse: collapse; }
tr.chosen { background: #444422; }
svg.chart { display: block; width: 500px; max-width: 100%; height: auto; }
svg.chart rect.level { fill: #d04040; } svg.chart rect.mean { fill: #707070; }
svg.chart text { fill: #ddd; font-size: 11px; text-anchor: middle; }
.balance.coop, .balance.deathmatch { display: none; }
html[data-game^="coop"] .balance.coop { display: block; }
html[data-game^="coop"] .balance.single { display: none; }
html[data-game="deathmatch"] .balance.deathmatch { display: block; }
html[data-game="deathmatch"] div.balance { display: none; }
section.level.closed { display: none; }
)css";

// Only what needs a script is here: the page as written shows single
// player on skill 3, its maps fitted and every table.
const char *const reportScript = R"js((function () {
  'use strict';
  var root = document.documentElement;
  // The bit of a game in a marker's data-g: 3 * mode + skill class, the
  // classes being skills 1 and 2, skill 3, skills 4 and 5.
  function gameBit(game) {
    if (game === 'deathmatch') return 1 << 7;
    var parts = game.split('-'), skill = Number(parts[1]);
    return 1 << ((parts[0] === 'coop' ? 3 : 0) + (skill <= 2 ? 0 : skill === 3 ? 1 : 2));
  }
  function showGame(game) {
    var bit = gameBit(game), i;
    root.setAttribute('data-game', game);
    var marks = document.querySelectorAll('[data-thing]');
    for (i = 0; i < marks.length; ++i)
      marks[i].classList.toggle('off', (Number(marks[i].getAttribute('data-g')) & bit) === 0);
    var buttons = document.querySelectorAll('button[data-game]');
    for (i = 0; i < buttons.length; ++i)
      buttons[i].setAttribute('aria-pressed', String(buttons[i].getAttribute('data-game') === game));
    var rows = document.querySelectorAll('tr[data-skill]');
    for (i = 0; i < rows.length; ++i)
      rows[i].classList.toggle('chosen', rows[i].getAttribute('data-skill') === game);
  }
  function viewOf(svg) {
    var v = svg.getAttribute('viewBox').split(' ').map(Number);
    return { x: v[0], y: v[1], w: v[2], h: v[3] };
  }
  function setView(svg, v) {
    svg.setAttribute('viewBox', [v.x, v.y, v.w, v.h].join(' '));
  }
  // Map units per pixel and where the view's origin lies on the screen, as
  // preserveAspectRatio="xMidYMid meet" places it.
  function placement(svg, v) {
    var r = svg.getBoundingClientRect(), s = Math.min(r.width / v.w, r.height / v.h);
    return { s: s, left: r.left + (r.width - v.w * s) / 2, top: r.top + (r.height - v.h * s) / 2 };
  }
  function zoomable(svg) {
    svg.addEventListener('wheel', function (e) {
      e.preventDefault();
      var v = viewOf(svg), p = placement(svg, v), f = Math.exp(Math.max(-1, Math.min(1, e.deltaY * 0.002)));
      var x = v.x + (e.clientX - p.left) / p.s, y = v.y + (e.clientY - p.top) / p.s;
      setView(svg, { x: x - (x - v.x) * f, y: y - (y - v.y) * f, w: v.w * f, h: v.h * f });
    }, { passive: false });
    var drag = null;
    svg.addEventListener('pointerdown', function (e) {
      drag = { x: e.clientX, y: e.clientY, v: viewOf(svg) };
      svg.setPointerCapture(e.pointerId);
      svg.style.cursor = 'grabbing';
    });
    svg.addEventListener('pointermove', function (e) {
      if (!drag) return;
      var p = placement(svg, drag.v);
      setView(svg, { x: drag.v.x - (e.clientX - drag.x) / p.s, y: drag.v.y - (e.clientY - drag.y) / p.s,
                     w: drag.v.w, h: drag.v.h });
    });
    function endDrag() { drag = null; svg.style.cursor = ''; }
    svg.addEventListener('pointerup', endDrag);
    svg.addEventListener('pointercancel', endDrag);
  }
  function centreOn(item) {
    var section = item.closest('section'), svg = section.querySelector('svg.map');
    var v = viewOf(svg), w = Math.min(v.w, 1536), h = v.h * w / v.w;
    var x = Number(item.getAttribute('data-x')), y = Number(item.getAttribute('data-y'));
    setView(svg, { x: x - w / 2, y: y - h / 2, w: w, h: h });
    var picked = section.querySelectorAll('.picked'), i;
    for (i = 0; i < picked.length; ++i) picked[i].classList.remove('picked');
    item.classList.add('picked');
    var ring = svg.querySelector('[data-problem="' + item.getAttribute('data-problem-item') + '"]');
    if (ring) ring.classList.add('picked');
  }
  function openLevel(name) {
    var sections = document.querySelectorAll('section[data-level]'), i;
    for (i = 0; i < sections.length; ++i)
      sections[i].classList.toggle('closed', sections[i].getAttribute('data-level') !== name);
  }
  document.addEventListener('click', function (e) {
    var target = e.target.closest('[data-game], [data-problem-item][data-x], [data-open-level]');
    if (!target || target === root) return;
    if (target.hasAttribute('data-open-level')) openLevel(target.getAttribute('data-open-level'));
    else if (target.hasAttribute('data-problem-item')) centreOn(target);
    else showGame(target.getAttribute('data-game'));
  });
  document.addEventListener('keydown', function (e) {
    if (e.key === 'Enter' && e.target.hasAttribute && e.target.hasAttribute('data-problem-item'))
      centreOn(e.target);
  });
  var maps = document.querySelectorAll('svg.map'), i;
  for (i = 0; i < maps.length; ++i) zoomable(maps[i]);
  var levels = document.querySelectorAll('[data-open-level]');
  if (levels.length > 1) {
    var wanted = location.hash.replace(/^#level-/, '');
    openLevel(document.querySelector('section[data-level="' + wanted + '"]') ? wanted :
              levels[0].getAttribute('data-open-level'));
  }
})();
)js";
