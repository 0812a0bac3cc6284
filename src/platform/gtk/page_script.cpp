/*
 * Builds JavaScript source as strings: one script that installs a bridge object in the page, and
 * short expressions that call it. The bridge posts its reports on load, clicks and edits, while a
 * batch of writes returns its report as the value of the expression. Both calls test for
 * window.__vqxBridge first, so a page without the bridge yields null or false instead of an
 * exception. Ids, names and values go through JsString, which leaves the escaping to
 * StringLiteral.
 */
#include "platform/gtk/page_script.h"

#include <cstdint>

#include "platform/string_literal.h"

namespace vqx::platform::gtk {

std::string JsString(const std::string& text) {
  return StringLiteral(text, LiteralFor::kScript);
}

// An empty list gives [], so the bridge's loops and includes tests still work and simply match
// nothing.
std::string JsStringArray(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ',';
    out += JsString(texts[i]);
  }
  return out + "]";
}

// The bridge, in the isolated world. `__vqxBridge` is visible to the window's
// own evaluations in that world only.
static const char kBridgeBody[] = R"js(
  'use strict';
  if (window.top !== window || window.__vqxBridge) return;
  // Input types whose value never holds a line break.
  const LINE_TYPES = ['text', 'search', 'tel', 'url', 'password', 'email'];
  let applied = 0;  // the last write batch run
  const post = (message) => {
    try { window.webkit.messageHandlers.vqxPage.postMessage(message); } catch (e) {}
  };
  const stateOf = (el) => {
    const s = { text: String(el.innerText === undefined ? el.textContent : el.innerText) };
    if (el instanceof HTMLSelectElement) {
      s.isSelect = true;
      s.value = el.value;
      s.index = el.selectedIndex;
      s.options = Array.from(el.options, (o) => o.value);
    } else if (typeof el.value === 'string') {
      s.value = el.value;
      s.lineInput = el instanceof HTMLInputElement && LINE_TYPES.includes(el.type);
    }
    return s;
  };
  const report = (kind, extra) => {
    const values = {};
    for (const id of BOUND) {
      const el = document.getElementById(id);
      if (el) values[id] = stateOf(el);
    }
    const ids = Array.from(document.querySelectorAll('[id]'), (e) => e.id);
    return Object.assign({ kind: kind, values: values, ids: ids, applied: applied }, extra || {});
  };
  const watchedName = (el) => {
    if (el.id && CLICKS.includes(el.id)) return el.id;
    const name = el.getAttribute('name');
    if (name && CLICKS.includes(name)) return name;
    return null;
  };
  document.addEventListener('click', (ev) => {
    for (let el = ev.target; el && el.nodeType === 1; el = el.parentElement) {
      const name = watchedName(el);
      if (name === null) continue;
      ev.preventDefault();
      const link = el.closest('a[href]');
      post(report('click', { element: name, href: link ? link.href : '' }));
      return;
    }
  }, true);
  const onEdit = (ev) => {
    const el = ev.target;
    if (el && el.id && BOUND.includes(el.id)) post(report('change'));
  };
  document.addEventListener('input', onEdit, true);
  document.addEventListener('change', onEdit, true);
  document.addEventListener('DOMContentLoaded', () => post(report('load')));
  window.__vqxBridge = {
    report: report,
    apply: (batch, writes) => {
      applied = batch;
      for (const w of writes) {
        const el = document.getElementById(w.id);
        if (!el) continue;
        switch (w.op) {
          case 'innerHTML': el.innerHTML = w.value; break;
          case 'outerHTML': el.outerHTML = w.value; break;
          case 'innerText': el.innerText = w.value; break;
          case 'className': el.className = w.value; break;
          case 'title': el.title = w.value; break;
          case 'placeholder': el.placeholder = w.value; break;
          case 'value': if (typeof el.value === 'string') el.value = w.value; break;
          case 'selectedIndex':
            if (el instanceof HTMLSelectElement) el.selectedIndex = Number(w.value);
            break;
          case 'disabled':
            if (el instanceof HTMLSelectElement || el instanceof HTMLOptionElement) {
              el.disabled = w.value === 'true';
            }
            break;
          case 'style': el.style.setProperty(w.name, w.value); break;
        }
      }
      return report('sync');
    },
    sheet: (href) => {
      const sheet = document.styleSheets[0];
      const node = sheet ? sheet.ownerNode : null;
      if (!(node instanceof HTMLLinkElement)) return false;
      node.href = href;
      return true;
    },
  };
)js";

// The body uses BOUND and CLICKS as free names, so both constants must precede it in the same
// function; the wrapper also makes the body's early return legal. That return skips subframes and
// a document that already has the bridge. Ids a and b give const BOUND = ["a","b"]. Clicks are
// caught in the capture phase, before handlers on the element itself, and on one element a
// matching id wins over a matching name.
std::string BridgeScript(const std::vector<std::string>& boundIds,
                         const std::vector<std::string>& clickNames) {
  return "(function () {\n  const BOUND = " + JsStringArray(boundIds) +
         ";\n  const CLICKS = " + JsStringArray(clickNames) + ";\n" + kBridgeBody + "})();\n";
}

std::string DialogStyleSheet() {
  // The !important lets this win over ordinary overflow rules in the page's own sheets; content
  // beyond the view is clipped.
  return "html, body { overflow: hidden !important; }\n";
}

// The bridge stores the batch number before it runs the writes, so the returned report already
// carries it. Values travel as text: the bridge converts selectedIndex with Number and takes
// disabled as true only for the text "true". The name field matters only to style writes. Batch 7
// without writes calls apply(7,[]).
std::string ApplyWritesScript(uint64_t batch, const std::vector<PageWrite>& writes) {
  std::string list = "[";
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const PageWrite& w = writes[i];
    if (i) list += ',';
    list += "{op:" + JsString(w.op) + ",id:" + JsString(w.id) + ",value:" + JsString(w.value) +
            ",name:" + JsString(w.name) + "}";
  }
  list += "]";
  return "window.__vqxBridge ? window.__vqxBridge.apply(" + std::to_string(batch) + "," + list +
         ") : null";
}

// Only a sheet that comes from a link element can be repointed; a first sheet from a style element
// gives false. True means that href was set, not that the new sheet has loaded.
std::string StyleSheetHrefScript(const std::string& href) {
  return "window.__vqxBridge ? window.__vqxBridge.sheet(" + JsString(href) + ") : false";
}

}  // namespace vqx::platform::gtk
