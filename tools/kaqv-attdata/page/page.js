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
    // Each part can match in one way only, so a long value that is no number fails in linear time.
    if (!/^\s*[+-]?(\d+(\.\d*)?([eE][+-]?\d+)?|\.\d+([eE][+-]?\d+)?|0[xX][0-9a-fA-F]+|inf(inity)?|nan)[ \t]*$/i.test(s))
      return null;
    var t = s.trim().toLowerCase().replace(/^\+/, "");
    if (/^-?inf/.test(t)) return t[0] === "-" ? -Infinity : Infinity;
    if (/^-?nan/.test(t)) return NaN;
    if (/^-?0x/.test(t)) return t[0] === "-" ? -parseInt(t.slice(3), 16) : parseInt(t.slice(2), 16);
    return Number(t);
  }
  // A glob as find --name matches it: * any run, ? one character, [...] a set
  // ([!...] or [^...] its complement), a "[" without its "]" itself. One place
  // to go back to (the last *), so the time stays linear-by-pattern in the name.
  function globMatch(pattern, text) {
    var p = Array.from(pattern), t = Array.from(text);
    var i = 0, j = 0, star = -1, starText = 0;
    function inSet(at, c) {  // {match, next}; next -1 when the "[" has no "]"
      var n = at + 1, neg = n < p.length && (p[n] === "!" || p[n] === "^");
      if (neg) ++n;
      var first = n, found = false;
      for (; n < p.length && (p[n] !== "]" || n === first); ++n) {
        var lo = p[n], hi = lo;
        if (n + 2 < p.length && p[n + 1] === "-" && p[n + 2] !== "]") { hi = p[n + 2]; n += 2; }
        if (c.codePointAt(0) >= lo.codePointAt(0) && c.codePointAt(0) <= hi.codePointAt(0)) found = true;
      }
      if (n >= p.length) return {match: c === "[", next: -1};
      return {match: found !== neg, next: n + 1};
    }
    while (j < t.length) {
      if (i < p.length && p[i] === "*") { star = ++i; starText = j; continue; }
      if (i < p.length) {
        var next = i + 1, match = p[i] === "?" || p[i] === t[j];
        if (p[i] === "[") {
          var s = inSet(i, t[j]);
          match = s.match;
          if (s.next >= 0) next = s.next;
        }
        if (match) { i = next; ++j; continue; }
      }
      if (star < 0) return false;
      i = star;
      j = ++starText;
    }
    while (i < p.length && p[i] === "*") ++i;
    return i === p.length;
  }

  // ---- regular expressions in linear time ----
  // find's KEY~REGEX runs RE2 on the values. The page takes the same syntax
  // and, like RE2, runs it as a set of threads over a compiled program: never
  // backtracking, so no value of any file can make a search hang the page.
  var RE_MAX_REPEAT = 1000, RE_MAX_DEPTH = 1000, RE_MAX_PROGRAM = 100000;
  var POSIX_CLASSES = {
    alnum: [[48, 57], [65, 90], [97, 122]], alpha: [[65, 90], [97, 122]], ascii: [[0, 127]],
    blank: [[9, 9], [32, 32]], cntrl: [[0, 31], [127, 127]], digit: [[48, 57]], graph: [[33, 126]],
    lower: [[97, 122]], print: [[32, 126]], punct: [[33, 47], [58, 64], [91, 96], [123, 126]],
    space: [[9, 13], [32, 32]], upper: [[65, 90]], word: [[48, 57], [65, 90], [97, 122], [95, 95]],
    xdigit: [[48, 57], [65, 70], [97, 102]]
  };
  var PERL_CLASSES = {d: POSIX_CLASSES.digit, s: [[9, 10], [12, 13], [32, 32]], w: POSIX_CLASSES.word};
  function isWordChar(c) { return c !== undefined && (c === 95 || (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122)); }
  function caseVariants(c) {
    var s = String.fromCodePoint(c), out = [c];
    [s.toLowerCase(), s.toUpperCase()].forEach(function (v) {
      if (Array.from(v).length === 1 && out.indexOf(v.codePointAt(0)) < 0) out.push(v.codePointAt(0));
    });
    return out;
  }
  // A set of code points: ranges, Unicode property tests, complement and case.
  function charSet(ranges, props, negate, fold) {
    function inside(c) {
      for (var k = 0; k < ranges.length; ++k) if (c >= ranges[k][0] && c <= ranges[k][1]) return true;
      for (k = 0; k < props.length; ++k) if (props[k](c)) return true;
      return false;
    }
    return function (c) {
      var hit = fold ? caseVariants(c).some(inside) : inside(c);
      return hit !== negate;
    };
  }

  function compileRegex(src) {
    var p = Array.from(src), i = 0;
    function fail(why) { throw new Error("not a regular expression (" + why + ")"); }
    function more() { return i < p.length; }
    function hexDigits(text) {
      if (!/^[0-9a-fA-F]+$/.test(text) || text.length > 8) fail("invalid escape sequence: \\x" + text);
      var v = parseInt(text, 16);
      if (v > 0x10FFFF) fail("invalid escape sequence: \\x" + text);
      return v;
    }
    function unicodeProperty(negate) {
      var name;
      if (!more()) fail("invalid character class range");
      if (p[i] === "{") {
        var end = p.indexOf("}", i);
        if (end < 0) fail("missing }");
        name = p.slice(i + 1, end).join("");
        i = end + 1;
      } else name = p[i++];
      if (name[0] === "^") { negate = !negate; name = name.slice(1); }
      var re = null;
      for (var form of ["\\p{" + name + "}", "\\p{Script=" + name + "}"]) {
        try { re = new RegExp("^" + form + "$", "u"); break; } catch (e) { re = null; }
      }
      if (!re || name === "Any") {
        if (name === "Any") return {test: function () { return !negate; }};
        fail("invalid character class range: \\p{" + name + "}");
      }
      return {test: function (c) { return re.test(String.fromCodePoint(c)) !== negate; }};
    }
    // One escaped character after "\": a code point, or a set {ranges, props}.
    function escape(inClass) {
      if (!more()) fail("trailing \\");
      var c = p[i++];
      if (/[dswDSW]/.test(c)) return {set: PERL_CLASSES[c.toLowerCase()], negate: c !== c.toLowerCase()};
      if (c === "p" || c === "P") return {prop: unicodeProperty(c === "P")};
      var simple = {t: 9, n: 10, r: 13, f: 12, v: 11, a: 7};
      if (simple[c] !== undefined) return {cp: simple[c]};
      if (c === "x") {
        if (p[i] === "{") {
          var end = p.indexOf("}", i);
          if (end < 0) fail("missing }");
          var v = hexDigits(p.slice(i + 1, end).join(""));
          i = end + 1;
          return {cp: v};
        }
        var two = p.slice(i, i + 2).join("");
        if (two.length < 2) fail("invalid escape sequence: \\x" + two);
        i += 2;
        return {cp: hexDigits(two)};
      }
      if (c >= "0" && c <= "7") {
        // \1 alone would be a back-reference, which RE2 does not have.
        if (c !== "0" && !(more() && p[i] >= "0" && p[i] <= "7")) fail("invalid escape sequence: \\" + c);
        var digits = c;
        while (digits.length < 3 && more() && p[i] >= "0" && p[i] <= "7") digits += p[i++];
        return {cp: parseInt(digits, 8)};
      }
      if (!inClass && /[bBAz]/.test(c)) return {assert: {b: "wordb", B: "nwordb", A: "bot", z: "eot"}[c]};
      if (c.codePointAt(0) < 128 && !/[0-9A-Za-z]/.test(c)) return {cp: c.codePointAt(0)};
      fail("invalid escape sequence: \\" + c);
    }
    function parseClass(flags) {
      ++i;  // "["
      var negate = false, ranges = [], props = [];
      if (p[i] === "^") { negate = true; ++i; }
      var first = true;
      function single() {  // one code point of the class, or null for a set added already
        if (p[i] === "[" && p[i + 1] === ":") {
          var end = p.indexOf(":", i + 2);
          if (end >= 0 && p[end + 1] === "]") {
            var name = p.slice(i + 2, end).join(""), neg = name[0] === "^";
            if (neg) name = name.slice(1);
            if (!POSIX_CLASSES[name]) fail("invalid character class range: [:" + name + ":]");
            i = end + 2;
            var f = charSet(POSIX_CLASSES[name], [], neg, false);
            props.push(f);
            return null;
          }
        }
        if (p[i] === "\\") {
          ++i;
          var e = escape(true);
          if (e.cp !== undefined) return e.cp;
          if (e.prop) { props.push(e.prop.test); return null; }
          var g = charSet(e.set, [], e.negate, false);
          props.push(g);
          return null;
        }
        return p[i++].codePointAt(0);
      }
      while (true) {
        if (!more()) fail("missing ]");
        if (p[i] === "]" && !first) { ++i; break; }
        first = false;
        var lo = single();
        if (lo === null) continue;
        if (p[i] === "-" && i + 1 < p.length && p[i + 1] !== "]") {
          ++i;
          var hi = single();
          if (hi === null || hi < lo) fail("invalid character class range");
          ranges.push([lo, hi]);
        } else ranges.push([lo, lo]);
      }
      return {t: "char", f: charSet(ranges, props, negate, flags.i)};
    }
    function literal(c, flags) {
      return {t: "char", f: flags.i ? charSet([[c, c]], [], false, true) : function (x) { return x === c; }};
    }
    function repeatBounds() {  // {min, max} of "{n}", "{n,}" or "{n,m}" at i, or null (then "{" is itself)
      var m = /^\{(\d+)(,(\d*))?\}/.exec(p.slice(i, i + 24).join(""));
      if (!m) return null;
      i += Array.from(m[0]).length;
      var min = Number(m[1]), max = m[2] === undefined ? min : m[3] === "" ? -1 : Number(m[3]);
      if (min > RE_MAX_REPEAT || max > RE_MAX_REPEAT || (max >= 0 && max < min)) fail("bad repetition operator: " + m[0]);
      return {min: min, max: max};
    }
    function parseAlt(flags, depth) {
      if (depth > RE_MAX_DEPTH) fail("expression nests too deeply");
      var alts = [parseCat(flags, depth)];
      while (more() && p[i] === "|") { ++i; alts.push(parseCat(flags, depth)); }
      return alts.length === 1 ? alts[0] : {t: "alt", items: alts};
    }
    function parseCat(flags, depth) {
      var items = [];
      while (more() && p[i] !== "|" && p[i] !== ")") {
        var atom = parseAtom(flags, depth);
        if (atom === null) continue;
        var repeated = false;
        for (;;) {
          var bounds = null, c = p[i];
          if (c === "*") bounds = {min: 0, max: -1};
          else if (c === "+") bounds = {min: 1, max: -1};
          else if (c === "?") bounds = {min: 0, max: 1};
          if (bounds) ++i;
          else if (c === "{") bounds = repeatBounds();
          if (!bounds) break;
          if (repeated) fail("bad repetition operator");
          repeated = true;
          if (p[i] === "?") ++i;  // lazy: the same for whether there is a match
          atom = {t: "rep", min: bounds.min, max: bounds.max, sub: atom};
        }
        items.push(atom);
      }
      return {t: "cat", items: items};
    }
    function parseGroup(flags, depth) {
      ++i;  // "("
      var inner = {i: flags.i, s: flags.s, m: flags.m};
      if (p[i] === "?") {
        ++i;
        if (p[i] === "P" && p[i + 1] === "<" || p[i] === "<") {
          var end = p.indexOf(">", i);
          if (end < 0) fail("invalid named capture group");
          i = end + 1;
        } else {
          var on = true, any = false;
          while (more() && /[imsU-]/.test(p[i])) {
            if (p[i] === "-") on = false; else { inner[p[i]] = on; any = true; }
            ++i;
          }
          if (p[i] === ")" && any) {  // (?flags): for the rest of the enclosing group
            ++i;
            flags.i = inner.i; flags.s = inner.s; flags.m = inner.m;
            return null;
          }
          if (p[i] !== ":") fail("invalid or unsupported Perl syntax");
          ++i;
        }
      }
      var node = parseAlt(inner, depth + 1);
      if (p[i] !== ")") fail("missing )");
      ++i;
      return node;
    }
    function parseAtom(flags, depth) {
      var c = p[i];
      if (c === "(") return parseGroup(flags, depth);
      if (c === "[") return parseClass(flags);
      if (c === "*" || c === "+" || c === "?") fail("missing argument to repetition operator: " + c);
      ++i;
      if (c === ".") return {t: "char", f: flags.s ? function () { return true; } : function (x) { return x !== 10; }};
      if (c === "^") return {t: "assert", k: flags.m ? "bol" : "bot"};
      if (c === "$") return {t: "assert", k: flags.m ? "eol" : "eot"};
      if (c !== "\\") return literal(c.codePointAt(0), flags);
      if (p[i] === "Q") {  // \Q...\E: the text between as it stands
        var end = ++i, run = [];
        while (end < p.length && !(p[end] === "\\" && p[end + 1] === "E")) run.push(literal(p[end++].codePointAt(0), flags));
        i = Math.min(end + 2, p.length);
        return {t: "cat", items: run};
      }
      var e = escape(false);
      if (e.assert) return {t: "assert", k: e.assert};
      if (e.cp !== undefined) return literal(e.cp, flags);
      if (e.prop) return {t: "char", f: e.prop.test};
      return {t: "char", f: charSet(e.set, [], e.negate, false)};
    }

    var tree = parseAlt({i: false, s: false, m: false}, 0);
    if (more()) fail("unexpected )");
    // The program: char (f), split (x, y), jmp (x), assert (k), match.
    var prog = [];
    function emit(ins) {
      if (prog.length >= RE_MAX_PROGRAM) fail("pattern too large");
      prog.push(ins);
      return prog.length - 1;
    }
    function compile(node) {
      if (node.t === "char" || node.t === "assert") { emit(node.t === "char" ? {op: "char", f: node.f} : {op: "assert", k: node.k}); return; }
      if (node.t === "cat") { node.items.forEach(compile); return; }
      if (node.t === "alt") {
        var jumps = [];
        for (var k = 0; k < node.items.length; ++k) {
          if (k + 1 < node.items.length) {
            var split = emit({op: "split", x: 0, y: 0});
            prog[split].x = prog.length;
            compile(node.items[k]);
            jumps.push(emit({op: "jmp", x: 0}));
            prog[split].y = prog.length;
          } else compile(node.items[k]);
        }
        jumps.forEach(function (j) { prog[j].x = prog.length; });
        return;
      }
      for (var n = 0; n < node.min; ++n) compile(node.sub);
      if (node.max < 0) {
        var loop = emit({op: "split", x: 0, y: 0});
        prog[loop].x = prog.length;
        compile(node.sub);
        emit({op: "jmp", x: loop});
        prog[loop].y = prog.length;
        return;
      }
      for (n = node.min; n < node.max; ++n) {
        var opt = emit({op: "split", x: 0, y: 0});
        prog[opt].x = prog.length;
        compile(node.sub);
        prog[opt].y = prog.length;
      }
    }
    compile(tree);
    emit({op: "match"});
    return {test: function (text) { return runProgram(prog, text); }};
  }

  // Whether the program matches anywhere in text: every thread steps over
  // each code point once.
  function runProgram(prog, text) {
    var cps = Array.from(text, function (ch) { return ch.codePointAt(0); });
    var mark = new Int32Array(prog.length).fill(-1);
    var stack = [];
    function holds(k, pos) {
      if (k === "bot") return pos === 0;
      if (k === "eot") return pos === cps.length;
      if (k === "bol") return pos === 0 || cps[pos - 1] === 10;
      if (k === "eol") return pos === cps.length || cps[pos] === 10;
      var boundary = isWordChar(cps[pos - 1]) !== isWordChar(cps[pos]);
      return k === "wordb" ? boundary : !boundary;
    }
    function add(list, pc, pos) {
      stack.push(pc);
      while (stack.length) {
        var q = stack.pop();
        if (mark[q] === pos) continue;
        mark[q] = pos;
        var ins = prog[q];
        if (ins.op === "jmp") stack.push(ins.x);
        else if (ins.op === "split") { stack.push(ins.y); stack.push(ins.x); }
        else if (ins.op === "assert") { if (holds(ins.k, pos)) stack.push(q + 1); }
        else list.push(q);
      }
    }
    var list = [];
    add(list, 0, 0);
    for (var pos = 0; ; ++pos) {
      for (var k = 0; k < list.length; ++k) if (prog[list[k]].op === "match") return true;
      if (pos === cps.length) return false;
      var next = [];
      for (k = 0; k < list.length; ++k) {
        var ins = prog[list[k]];
        if (ins.op === "char" && ins.f(cps[pos])) add(next, list[k] + 1, pos + 1);
      }
      add(next, 0, pos + 1);  // a match may also start further on
      list = next;
    }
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
      if (what === "name") return {test: function (n) { return globMatch(arg, plainName(n.name)); }};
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
        var re = compileRegex(arg2);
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
  window.kaqvPage = {ready: performance.now(), shown: null, visibleRows: function () { return visible.length; },
    // The search's matchers on texts of a test's choosing: a list of answers, or the error's message.
    regexMatches: function (pattern, texts) {
      try { var re = compileRegex(pattern); } catch (e) { return e.message; }
      return texts.map(function (t) { return re.test(t); });
    },
    globMatches: function (pattern, texts) { return texts.map(function (t) { return globMatch(pattern, t); }); }};
  // ... and once they were painted (the frame after them).
  requestAnimationFrame(function () { setTimeout(function () { window.kaqvPage.shown = performance.now(); }, 0); });
  document.body.setAttribute("data-ready", "true");
})();
