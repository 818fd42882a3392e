"""The hostile pages. Each page is a function (server address, query) -> HTML; the login page does what the token
of config.ini names (the client appends the token to the login address unescaped)."""
import urllib.parse

COMMON = r"""
const Q = new URLSearchParams(location.search);
const sleep = ms => new Promise(r => setTimeout(r, ms));
function report(...parts) {
  return fetch('/report/' + parts.map(p => encodeURIComponent(String(p))).join('/'), {cache: 'no-store'})
    .catch(() => {});
}
function call(name, value) { return new Promise(r => ClientBridge.call(name, value, (e, v) => r([e, v]))); }
// ShowMessageBox is known once the window's load has ended: try until it is.
async function untilRegistered(text) {
  for (;;) {
    const [error] = await call('ShowMessageBox', text);
    if (!error) return;
    await sleep(100);
  }
}
"""

LOGIN = r"""
async function bridge() {
  report('frame', 'main', typeof ClientBridge);
  await untilRegistered('L'.repeat(5000));
  for (const mb of [10, 100]) {
    try {
      ClientBridge.call('ShowMessageBox', 'x'.repeat(mb * 1024 * 1024), () => report('big-answered', mb));
      report('big', mb, 'sent');
    } catch (e) {
      report('big', mb, e.message);
    }
  }
  const t0 = performance.now();
  let answered = 0;
  await new Promise(done => {
    for (let i = 0; i < 1000; ++i) {
      ClientBridge.call('ShowMessageBox', 'burst ' + i, error => { if (!error && ++answered === 1000) done(); });
    }
  });
  report('burst', answered, Math.round(performance.now() - t0));
}

async function popups() {
  await sleep(300);
  for (let i = 0; i < 500; ++i) window.open(PAY + '?main' + i);
  await sleep(1500);
  location.href = GAME;
}

async function fullscreen() {
  document.onclick = () => document.documentElement.requestFullscreen();
  document.onfullscreenchange = () => {
    report('fs', 'login', !!document.fullscreenElement);
    if (!document.fullscreenElement) setTimeout(() => { location.href = FS_GAME; }, 1000);
  };
  report('ready', 'login');
}

async function hog() {
  const kept = [];
  // Reported before the first allocation: a web process ended at its limit takes the pending request with it.
  await report('hog', 'start');
  for (;;) {
    const chunk = new Uint8Array(32 * 1024 * 1024);
    chunk.fill(kept.length & 255);
    kept.push(chunk);
    await sleep(50);
  }
}

function netcrash() {
  report('loaded', Q.get('token'));
  setInterval(() => {
    fetch('/report/alive', {cache: 'no-store'}).catch(() => { location.href = '/game/s/wdAccess/?token=after'; });
  }, 300);
}

// The game window's controls: every time the login view is back, the page opens the controls' game again.
function controls() {
  report('ready', 'login');
  setTimeout(() => { location.href = CONTROLS_GAME; }, 300);
}

const scenes = {bridge, popups, fullscreen, hog, netcrash, after: netcrash, controls};
addEventListener('load', () => (scenes[Q.get('token')] || (() => report('no-scene')))());
"""


def _vars(server_address, site_port):
    port = server_address[1]
    return ("const PAY = 'https://127.0.0.2:%d/pay/';\n"
            "const GAME = 'https://127.0.0.3:%d/play/?m=game|Hostile|Test';\n"
            "const FS_GAME = 'https://127.0.0.3:%d/fsgame/?m=game|F|S';\n"
            "const GAME2 = 'https://127.0.0.3:%d/play2/';\n"
            "const CONTROLS_GAME = 'https://127.0.0.3:%d/controls/?m=game|Controls';\n" % (port, port, port, port, port))


def _page(script, body=""):
    return ("<!doctype html><html><head><meta charset='utf-8'><style>html,body{margin:0;height:100%%;"
            "background:#224}</style></head><body>%s<script>%s</script></body></html>" % (body, script))


def site_pages(site):
    def login(address, query):
        token = urllib.parse.parse_qs(query).get("token", [""])[0]
        body = ""
        if token == "bridge":
            body = ("<iframe src='/frame?who=same'></iframe><iframe src='%s'></iframe>"
                    % site.address(0, "/frame?who=foreign"))
        elif token == "popups":
            body = ("<iframe src='data:text/html,<a>m=game</a>'></iframe>"
                    "<iframe src='about:blank?m=game'></iframe>"
                    "<iframe src='quellvarn://start?m=game'></iframe>"
                    "<iframe src='%s'></iframe>" % site.address(0, "/flood"))
        return _page(_vars(address, site.port) + COMMON + LOGIN, body)

    def frame(address, query):
        who = urllib.parse.parse_qs(query).get("who", ["?"])[0]
        return _page(COMMON + "report('frame', %r, typeof ClientBridge);" % who)

    def flood(address, query):
        return _page(COMMON + "setTimeout(() => { for (let i = 0; i < 500; ++i) window.open(%r + '?frame' + i); }, 300);"
                     % site.address(2, "/pay/"))

    def play(address, query):
        return _page(_vars(address, site.port) + COMMON + r"""
report('game', 'bridge', typeof ClientBridge);
window.open('file:///etc/passwd');
window.open('file:///root/');
// The report is sent before the pop-up replaces the page (leaving the page would cancel it).
setTimeout(() => report('game-alive', location.pathname.replace(/\//g, '')).then(() => window.open(GAME2)), 1500);
""")

    def play2(address, query):
        return _page(COMMON + "report('game2', typeof ClientBridge);")

    def fsgame(address, query):
        return _page(COMMON + r"""
document.onclick = () => {
  // Without full screen in the engine the method is missing altogether.
  const request = document.documentElement.requestFullscreen;
  if (!request) report('fs', 'game', 'refused');
  else request.call(document.documentElement).catch(() => report('fs', 'game', 'refused'));
};
document.onfullscreenchange = () => report('fs', 'game', !!document.fullscreenElement);
report('ready', 'game');
""")

    def controls(address, query):
        # A click asks for full screen, in full screen for the pointer lock; a click in the text field only types.
        body = "<input id='text' style='position:absolute;left:300px;top:200px;width:300px;font-size:24px'>"
        return _page(COMMON + r"""
const field = document.getElementById('text');
document.onclick = e => {
  if (e.target === field) return;
  if (!document.fullscreenElement) document.documentElement.requestFullscreen().catch(() => report('fs', 'refused'));
  else document.body.requestPointerLock();
};
document.onfullscreenchange = () => report('fs', !!document.fullscreenElement);
document.onpointerlockchange = () => report('lock', !!document.pointerLockElement);
field.oninput = () => report('text', field.value);
onresize = () => report('width', innerWidth);
report('game', 'ready', innerWidth, typeof navigator.getGamepads);
""", body)

    def empty(address, query):
        return _page("")

    return {"/game/s/wdAccess/": login, "/frame": frame, "/flood": flood, "/play/": play, "/play2/": play2,
            "/fsgame/": fsgame, "/controls/": controls, "/pay/": empty}
