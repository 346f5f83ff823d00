/*
 * Holds one self-contained HTML page, style and script inline, and hands out a view of it. In the
 * window, the script's invoke() posts {id, cmd, args} and keeps a promise in pending under that id
 * until __pellacorReceive gets the answer with the same id; an unknown id is ignored. In a browser
 * it POSTs to /api/invoke/ instead, with the bearer token taken from the URL fragment. A message
 * with a string event is listed and logged, and settles no promise.
 */
#include "shell/fallback_page.hpp"

namespace pt {

std::string_view fallback_index_html() {
  // The raw string ends only at its PAGE delimiter, so quotes and parentheses inside need no
  // escaping. The script reads the keys that answer_envelope and event_envelope write, so both
  // sides must change together.
  static constexpr std::string_view kPage = R"PAGE(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Pellacor Tarnel</title>
<style>
body { font-family: sans-serif; margin: 48px; background: #f5f7fa; color: #1f2933; }
h1 { font-size: 28px; margin: 0 0 8px; }
#status { color: #52606d; }
li { font-family: monospace; }
</style>
</head>
<body>
<h1>Pellacor Tarnel</h1>
<p id="status">Connecting to the native side...</p>
<p>Version <span id="version">-</span></p>
<ul id="events"></ul>
<script>
(function () {
  var inWindow = window.__PELLACOR_WINDOW__ === true;
  var pending = {};
  var nextId = 1;
  var token = (/(?:^#|&)token=([^&]*)/.exec(location.hash) || [])[1] || '';

  function showEvent(name, payload) {
    var li = document.createElement('li');
    li.textContent = name + ' ' + JSON.stringify(payload);
    document.getElementById('events').appendChild(li);
    invoke('log_frontend', { request: { level: 'info', target: 'fallback.event', message: 'Event ' + name } });
  }

  window.__pellacorReceive = function (text) {
    var m = JSON.parse(text);
    if (typeof m.event === 'string') return showEvent(m.event, m.payload);
    var p = pending[m.id];
    if (!p) return;
    delete pending[m.id];
    if (m.ok) p.resolve(m.value); else p.reject(m.error);
  };

  function invoke(cmd, args) {
    if (inWindow) {
      return new Promise(function (resolve, reject) {
        var id = nextId++;
        pending[id] = { resolve: resolve, reject: reject };
        window.webkit.messageHandlers.pellacor.postMessage(JSON.stringify({ id: id, cmd: cmd, args: args || {} }));
      });
    }
    return fetch('/api/invoke/' + encodeURIComponent(cmd), {
      method: 'POST',
      headers: { 'Authorization': 'Bearer ' + decodeURIComponent(token), 'Content-Type': 'application/json' },
      body: JSON.stringify(args || {})
    }).then(function (r) { return r.json(); }).then(function (a) {
      if (a.ok) return a.value;
      throw a.error;
    });
  }

  var status = document.getElementById('status');
  invoke('log_frontend', { request: { level: 'info', target: 'fallback', message: 'Fallback page started',
                                      context: { transport: inWindow ? 'window' : 'browser' } } })
    .then(function () { status.textContent = 'Bridge ready (' + (inWindow ? 'window' : 'browser') + ').'; },
          function (e) { status.textContent = 'Bridge error: ' + e; });
  invoke('plugin:version', {}).then(function (v) { document.getElementById('version').textContent = v; },
                                    function () {});
})();
</script>
</body>
</html>
)PAGE";
  // kPage is static, so the view stays valid after the return.
  return kPage;
}

}  // namespace pt
