// The page of kaqv-attdata view and diff --html. The data block holds every
// node once; rows are made only for what is on the screen. Every text from the
// data is put in as text (textContent), never as markup.
"use strict";
(function () {
  var ROW = 22;         // row height in pixels, as the style sheet has it
  var SPARE = 30;       // rows made above and below what is visible
  var page = document.body.getAttribute("data-page");
  var data;
  try {
    data = JSON.parse(document.getElementById("data").textContent);
  } catch (e) {
    document.getElementById("status").textContent = "the page's data cannot be read: " + e.message;
    return;
  }

  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined && text !== null) e.textContent = String(text);
    return e;
  }
  function tr(cells, cls, head) {
    var r = el("tr", cls);
    cells.forEach(function (c) { r.appendChild(el(head ? "th" : "td", null, c)); });
    return r;
  }
  // "\x5c" inside a path's name is a "\" of the name itself.
  function plainName(s) { return s.split("\\x5c").join("\\"); }

  // ---- the model: one entry per node, children made from depth in walk order ----
  var KIND = ["data", "folder", "composite", "item", "other"];
  var N = [];  // {name, kind, depth, parent, children, ...}
  function add(node) {
    node.id = N.length;
    node.children = [];
    N.push(node);
    return node;
  }
  var roots = [];
  if (page === "view") buildView(); else buildDiff();

  function buildView() {
    var stack = [];
    data.nodes.forEach(function (a) {
      var node = {depth: a[0], kind: KIND[a[1]] || "other", name: a[2], dup: a[3] === 1, raw: a};
      stack.length = node.depth;
      node.parent = node.depth > 0 ? stack[node.depth - 1] : null;
      add(node);
      if (node.parent) node.parent.children.push(node); else roots.push(node);
      stack.push(node);
    });
  }

  // The diff's rows under the paths they name; the nodes between are unchanged and stand for their place only.
  function buildDiff() {
    var byPath = Object.create(null);
    function at(path) {
      if (byPath[path]) return byPath[path];
      var cut = path.lastIndexOf("\\");
      var parent = cut < 0 ? null : at(path.slice(0, cut));
      var node = add({depth: parent ? parent.depth + 1 : 0, kind: "context", change: "unchanged",
                      name: cut < 0 ? path : path.slice(cut + 1), parent: parent, path: path, fields: []});
      if (parent) parent.children.push(node); else roots.push(node);
      byPath[path] = node;
      return node;
    }
    data.changes.forEach(function (c) {
      if (c[0] === "header") { data.headerChanges = c[4]; return; }
      var node = at(c[2]);
      node.change = c[0];
      node.kind = c[1];
      node.from = c[3];
      node.fields = c[4];
      node.fields.forEach(function (f) {
        var field = add({depth: node.depth + 1, kind: "field", name: f[0], parent: node, field: f,
                         path: node.path + "\\" + f[0], change: "changed"});
        node.children.push(field);
      });
    });
  }

  function pathOf(node) {
    if (node.path === undefined) node.path = node.parent ? pathOf(node.parent) + "\\" + node.name : node.name;
    return node.path;
  }

  // ---- what is shown ----
  var expanded = new Uint8Array(N.length);
  var keep = null;          // while a search is on: 1 for the nodes shown
  var visible = [];         // node ids in the order shown
  var cursor = -1;          // index into visible
  var picked = null;        // the node whose details are shown
  var tree = document.getElementById("tree");
  var rows = document.getElementById("rows");
  if (page === "diff") N.forEach(function (n) { expanded[n.id] = 1; });

  function makeVisible() {
    var out = [];
    var stack = [];
    for (var i = roots.length - 1; i >= 0; --i) stack.push(roots[i]);
    while (stack.length) {
      var n = stack.pop();
      if (keep && !keep[n.id]) continue;
      out.push(n.id);
      if (expanded[n.id]) for (var j = n.children.length - 1; j >= 0; --j) stack.push(n.children[j]);
    }
    visible = out;
    rows.style.height = visible.length * ROW + "px";
    render(true);
  }

  var shown = {first: -1, last: -1};
  function render(force) {
    var top = tree.scrollTop;
    var first = Math.max(0, Math.floor(top / ROW) - SPARE);
    var last = Math.min(visible.length, Math.ceil((top + tree.clientHeight) / ROW) + SPARE);
    if (!force && first === shown.first && last === shown.last) return;
    shown.first = first;
    shown.last = last;
    var frag = document.createDocumentFragment();
    for (var i = first; i < last; ++i) frag.appendChild(makeRow(N[visible[i]], i));
    rows.replaceChildren(frag);
  }

  function colour(index) {
    var rgb = data.palette && data.palette[index];
    return rgb ? "rgb(" + rgb[0] + ", " + rgb[1] + ", " + rgb[2] + ")" : "";
  }

  function makeRow(node, i) {
    var r = el("div", "row" + (i === cursor ? " cursor" : ""));
    r.style.top = i * ROW + "px";
    r.style.paddingLeft = 6 + node.depth * 18 + "px";
    r.setAttribute("role", "treeitem");
    r.setAttribute("aria-level", node.depth + 1);
    r.setAttribute("data-path", pathOf(node));
    r.setAttribute("data-kind", node.kind);
    r.setAttribute("data-index", i);
    if (node.change) r.setAttribute("data-change", node.change);
    var t = el("span", "toggle", node.children.length ? (expanded[node.id] ? "▾" : "▸") : "");
    if (node.children.length) r.setAttribute("aria-expanded", expanded[node.id] ? "true" : "false");
    r.appendChild(t);
    if (page === "view") viewCells(node, r); else diffCells(node, r);
    return r;
  }

  function viewCells(node, r) {
    var a = node.raw;
    if (node.kind === "folder") {
      var s = el("span", "swatch");
      s.style.backgroundColor = colour(a[4]);
      s.title = "colour " + a[4];
      s.setAttribute("data-colour", a[4]);
      r.appendChild(s);
    }
    r.appendChild(el("span", "name", plainName(node.name)));
    if (node.kind === "folder") {
      r.appendChild(el("span", "meta", "colour " + a[4] + "  main " + a[5] + "  QD " + (a[6] || "-") + "  DE " +
                                         (a[7] || "-")));
    } else if (node.kind === "item") {
      var n = a[4] ? a[4].length - 1 : -1;
      r.appendChild(el("span", "meta", n < 0 ? "(no attribute list)" : n + (n === 1 ? " attribute" : " attributes")));
    } else if (node.kind === "other") {
      r.appendChild(el("span", "meta", "[" + a[4] + "]"));
    }
    if (node.dup) r.appendChild(el("span", "dup", "same name as an earlier sibling; not reachable by path"));
  }

  function diffCells(node, r) {
    if (node.kind === "field") {
      r.classList.add("field");
      r.appendChild(el("span", "key", node.field[0]));
      r.appendChild(el("span", "old", node.field[1] === "" ? "(none)" : node.field[1]));
      r.appendChild(el("span", "new", node.field[2] === "" ? "(none)" : node.field[2]));
      return;
    }
    if (node.change !== "unchanged") r.appendChild(el("span", "badge " + node.change, node.change));
    r.appendChild(el("span", "name", plainName(node.name)));
    if (node.change !== "unchanged") r.appendChild(el("span", "meta", node.kind));
    if (node.from) r.appendChild(el("span", "meta", "from " + node.from));
  }

  // ---- moving about ----
  function toggle(node, open) {
    if (!node.children.length) return;
    expanded[node.id] = open === undefined ? !expanded[node.id] : open;
    var at = visible.indexOf(node.id);
    makeVisible();
    if (at >= 0) setCursor(visible.indexOf(node.id), false);
  }
  function setCursor(i, scroll) {
    if (i < 0 || i >= visible.length) return;
    cursor = i;
    if (scroll !== false) {
      var y = i * ROW;
      if (y < tree.scrollTop) tree.scrollTop = y;
      else if (y + ROW > tree.scrollTop + tree.clientHeight) tree.scrollTop = y + ROW - tree.clientHeight;
    }
    render(true);
  }
  function current() { return cursor >= 0 && cursor < visible.length ? N[visible[cursor]] : null; }

  tree.addEventListener("scroll", function () { render(false); });
  window.addEventListener("resize", function () { render(true); });
  rows.addEventListener("click", function (ev) {
    var r = ev.target.closest(".row");
    if (!r) return;
    var i = Number(r.getAttribute("data-index"));
    var node = N[visible[i]];
    cursor = i;
    tree.focus({preventScroll: true});
    if (node.children.length && (ev.target.classList.contains("toggle") || node.kind !== "item")) toggle(node);
    else render(true);
    showDetails(node);
  });
  tree.addEventListener("keydown", function (ev) {
    var node = current();
    var page = Math.max(1, Math.floor(tree.clientHeight / ROW) - 1);
    switch (ev.key) {
      case "ArrowDown": setCursor(cursor < 0 ? 0 : cursor + 1); break;
      case "ArrowUp": setCursor(Math.max(0, cursor - 1)); break;
      case "PageDown": setCursor(Math.min(visible.length - 1, cursor + page)); break;
      case "PageUp": setCursor(Math.max(0, cursor - page)); break;
      case "Home": setCursor(0); break;
      case "End": setCursor(visible.length - 1); break;
      case "ArrowRight":
        if (!node) break;
        if (node.children.length && !expanded[node.id]) toggle(node, true);
        else if (node.children.length) setCursor(cursor + 1);
        break;
      case "ArrowLeft":
        if (!node) break;
        if (node.children.length && expanded[node.id]) toggle(node, false);
        else if (node.parent) setCursor(visible.indexOf(node.parent.id));
        break;
      case "Enter":
      case " ":
        if (!node) break;
        if (node.children.length && node.kind !== "item") toggle(node);
        showDetails(node);
        break;
      default:
        return;
    }
    ev.preventDefault();
  });
  document.getElementById("expand-all").addEventListener("click", function () {
    N.forEach(function (n) { if (n.children.length) expanded[n.id] = 1; });
    makeVisible();
  });
  document.getElementById("collapse-all").addEventListener("click", function () {
    expanded.fill(0);
    cursor = -1;
    makeVisible();
  });

  // ---- details ----
  function group(body, title, cols) {
    var r = el("tr", "group");
    var th = el("th", null, title);
    th.colSpan = cols;
    r.appendChild(th);
    body.appendChild(r);
  }
  function showDetails(node) {
    picked = node;
    var table = document.getElementById("details");
    var body = el("tbody");
    if (page === "diff") diffDetails(node, body); else viewDetails(node, body);
    table.replaceChildren(body);
    table.setAttribute("data-path", pathOf(node));
  }
  // An item's records as [flag, name, value, key] texts: its layout's flags, names and keys with its values.
  function records(n) {
    var values = n.raw[4];
    if (!values) return null;
    var layout = data.layouts[values[0]];
    var out = [];
    for (var i = 0; 3 * i < layout.length; ++i)
      out.push([text(layout[3 * i]), text(layout[3 * i + 1]), text(values[i + 1]), text(layout[3 * i + 2])]);
    return out;
  }
  // A record's text: its number in the table, or (a plain value) itself.
  function text(i) { return typeof i === "number" ? data.texts[i] : i; }
  function viewDetails(node, body) {
    var a = node.raw;
    body.appendChild(tr([node.kind, pathOf(node)], "what"));
    if (node.kind === "folder") {
      body.appendChild(tr(["colour", a[4]], "colour"));
      body.appendChild(tr(["main colour", a[5]], "main-colour"));
      body.appendChild(tr(["QD code", a[6] || "-"], "qd"));
      body.appendChild(tr(["DE code", a[7] || "-"], "de"));
      return;
    }
    if (node.kind !== "item") return;
    body.appendChild(tr(["index path", a[7] || "-"], "index-path"));
    var rec = records(node) || [];
    if (!a[4]) {
      body.appendChild(tr(["attributes", "none (the item has no attribute description)"]));
    } else {
      group(body, "attributes (" + rec.length + ")", 4);
      body.appendChild(tr(["key", "name", "value", "flag"], "head", true));
      rec.forEach(function (r) { body.appendChild(tr([r[3], r[1], r[2], r[0]], "record")); });
    }
    if (a[5]) {
      group(body, "section", 4);
      ["shape", "width", "height", "thick1", "thick2", "material"].forEach(function (f, j) {
        body.appendChild(tr([f, a[5][j]], "section"));
      });
    } else {
      body.appendChild(tr(["section", "none"], "section"));
    }
    group(body, "levels (" + a[6].length + ")", 4);
    a[6].forEach(function (n) {
      var r = rec[n];
      body.appendChild(tr([r[3], r[1], r[2], r[0]], "level"));
    });
  }
  function diffDetails(node, body) {
    body.appendChild(tr([node.kind === "field" ? "field of" : node.kind, pathOf(node.kind === "field" ? node.parent : node)], "what"));
    var n = node.kind === "field" ? node.parent : node;
    body.appendChild(tr(["change", n.change], "change"));
    if (n.from) body.appendChild(tr(["was at", n.from], "from"));
    if (n.fields.length) {
      body.appendChild(tr(["field", "old", "new"], "head", true));
      n.fields.forEach(function (f) { body.appendChild(tr([f[0], f[1] || "(none)", f[2] || "(none)"], "field")); });
    }
  }

  // ---- the header ----
  (function header() {
    var t = document.getElementById("header");
    var body = el("tbody");
    if (page === "view") {
      document.getElementById("title").textContent = data.file;
      data.header.forEach(function (h) { body.appendChild(tr([h[0], h[1]], "value")); });
      var c = data.counts;
      body.appendChild(tr(["counts", c.folders + " folders, " + c.items + " items, " + c.records +
                                     " attribute records" + (c.other ? ", " + c.other + " other nodes" : "")], "counts"));
      if (!data.dataNode) body.appendChild(tr(["data node", "none: the file holds no component tree"]));
    } else {
      document.getElementById("title").textContent = data.old + " → " + data.new;
      body.appendChild(tr(["old", data.old], "value"));
      body.appendChild(tr(["new", data.new], "value"));
      var count = {};
      data.changes.forEach(function (ch) { if (ch[0] !== "header") count[ch[0]] = (count[ch[0]] || 0) + 1; });
      var parts = Object.keys(count).map(function (k) { return count[k] + " " + k; });
      if (data.headerChanges) parts.push(data.headerChanges.length + " header values changed");
      body.appendChild(tr(["counts", data.equal ? "the files hold the same" : parts.join(", ")], "counts"));
      (data.headerChanges || []).forEach(function (f) {
        var r = tr(["header " + f[0], f[1] || "(none)", f[2] || "(none)"], "header-change");
        r.setAttribute("data-change", "changed");
        body.appendChild(r);
      });
    }
    t.replaceChildren(body);
  })();

  // ---- search: the tests of find, and names and paths ----
  function readNumber(s) {
    if (!/^\s*[+-]?(\d+\.?\d*([eE][+-]?\d+)?|\.\d+([eE][+-]?\d+)?|0[xX][0-9a-fA-F]+|inf(inity)?|nan)[ \t]*$/i.test(s))
      return null;
    var t = s.trim().toLowerCase().replace(/^\+/, "");
    if (/^-?inf/.test(t)) return t[0] === "-" ? -Infinity : Infinity;
    if (/^-?nan/.test(t)) return NaN;
    if (/^-?0x/.test(t)) return t[0] === "-" ? -parseInt(t.slice(3), 16) : parseInt(t.slice(2), 16);
    return Number(t);
  }
  function globRegex(g) {
    var out = "";
    for (var i = 0; i < g.length; ++i) {
      var ch = g[i];
      if (ch === "*") out += "[^]*";
      else if (ch === "?") out += "[^]";
      else if (ch === "[") {
        var end = g.indexOf("]", i + 2);
        if (end < 0) { out += "\\["; continue; }
        var set = g.slice(i + 1, end);
        var neg = set[0] === "!";
        if (neg) set = set.slice(1);
        out += "[" + (neg ? "^" : "") + set.replace(/[\\\]^]/g, "\\$&") + "]";
        i = end;
      } else out += ch.replace(/[.*+?^${}()|[\]\\\/]/g, "\\$&");
    }
    return new RegExp("^" + out + "$", "u");
  }
  function words(q) {
    var out = [];
    var re = /"([^"]*)"|(\S+)/g, m;
    while ((m = re.exec(q))) out.push(m[1] !== undefined ? m[1] : m[2].replace(/"/g, ""));
    return out;
  }
  // One test of a search word; throws with a message for a word that is not a test.
  function parseTest(w) {
    var m = /^(name|colou?r|code|has):(.*)$/i.exec(w);
    if (m) {
      var what = m[1].toLowerCase(), arg = m[2];
      if (what === "name") { var g = globRegex(arg); return {test: function (n) { return g.test(plainName(n.name)); }}; }
      if (what === "has") return {items: true, test: function (n) { return valueOf(n, arg) !== null; }};
      if (what === "code") return {test: function (n) { var f = folderOf(n); return !!f && (f.raw[6] === arg || f.raw[7] === arg); }};
      var c = Number(arg);
      if (!/^\d+$/.test(arg) || c > 255) throw new Error("the colour \"" + arg + "\" is not a whole number from 0 to 255");
      return {test: function (n) { var f = folderOf(n); return !!f && f.raw[4] === c; }};
    }
    var at = w.search(/[=<>~]/);
    if (at > 0 && page === "view") {
      var key = w.slice(0, at), op = w[at], eq = (op === "<" || op === ">") && w[at + 1] === "=";
      var arg2 = w.slice(at + (eq ? 2 : 1));
      if (op === "=") return {items: true, test: function (n) { return valueOf(n, key) === arg2; }};
      if (op === "~") {
        var re = new RegExp(arg2);
        return {items: true, test: function (n) { var v = valueOf(n, key); return v !== null && re.test(v); }};
      }
      var num = readNumber(arg2);
      if (num === null) throw new Error("\"" + arg2 + "\" is not a number");
      return {items: true, test: function (n) {
        var v = valueOf(n, key);
        var x = v === null ? null : readNumber(v);
        if (x === null) return false;
        return op === "<" ? (eq ? x <= num : x < num) : (eq ? x >= num : x > num);
      }};
    }
    var low = w.toLowerCase().split("/").join("\\");
    return {test: function (n) { return pathOf(n).toLowerCase().indexOf(low) >= 0; }};
  }
  // The first record of a key counts, as for find and set.
  function valueOf(n, key) {
    var values = n.kind === "item" && n.raw[4];
    if (!values) return null;
    var layout = data.layouts[values[0]];
    for (var i = 0; 3 * i < layout.length; ++i) if (text(layout[3 * i + 2]) === key) return text(values[i + 1]);
    return null;
  }
  // The folder a node is or is in.
  function folderOf(n) {
    while (n && n.kind !== "folder") n = n.parent;
    return n;
  }

  var saved = null;  // the expansion before the search
  var search = document.getElementById("search");
  var status = document.getElementById("status");
  function runSearch() {
    var q = search.value.trim();
    search.classList.remove("bad");
    status.classList.remove("bad");
    if (!q) {
      if (saved) expanded = saved;
      saved = null;
      keep = null;
      status.textContent = "";
      cursor = -1;
      makeVisible();
      return;
    }
    var tests;
    try {
      tests = words(q).map(parseTest);
    } catch (e) {
      search.classList.add("bad");
      status.classList.add("bad");
      status.textContent = e.message;
      return;
    }
    var itemsOnly = tests.some(function (t) { return t.items; });
    if (!saved) saved = expanded.slice();
    keep = new Uint8Array(N.length);
    expanded = new Uint8Array(N.length);
    var found = 0;
    for (var i = 0; i < N.length; ++i) {
      var n = N[i];
      if (n.kind === "field" || (itemsOnly && n.kind !== "item")) continue;
      var ok = true;
      for (var j = 0; j < tests.length && ok; ++j) ok = tests[j].test(n);
      if (!ok) continue;
      ++found;
      keep[i] = 1;
      for (var p = n.parent; p && !keep[p.id]; p = p.parent) { keep[p.id] = 1; expanded[p.id] = 1; }
      for (p = n.parent; p && !expanded[p.id]; p = p.parent) expanded[p.id] = 1;
    }
    status.textContent = found + (found === 1 ? " match" : " matches");
    cursor = -1;
    tree.scrollTop = 0;
    makeVisible();
  }
  search.addEventListener("input", runSearch);
  search.addEventListener("keydown", function (ev) {
    if (ev.key === "ArrowDown" || ev.key === "Enter") { tree.focus(); setCursor(0); ev.preventDefault(); }
  });

  makeVisible();
  // When the first rows were there, for the benchmark and for tests.
  window.kaqvPage = {ready: performance.now(), shown: null, visibleRows: function () { return visible.length; }};
  // ... and once they were painted (the frame after them).
  requestAnimationFrame(function () { setTimeout(function () { window.kaqvPage.shown = performance.now(); }, 0); });
  document.body.setAttribute("data-ready", "true");
})();
