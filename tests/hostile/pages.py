"""The hostile pages. Each page is a function (server address, query) -> HTML; the login page does what the token
of config.ini names (the client appends the token to the login address unescaped)."""
import json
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

// Blobs live in the network process, which keeps them for the page.
async function blobs() {
  const kept = [];
  await report('blobs', 'start');
  for (;;) {
    kept.push(new Blob([new Uint8Array(32 * 1024 * 1024).fill(kept.length & 255)]));
    await sleep(50);
  }
}

// The main frame sends itself to a game address of 40 MB (refused), then to one whose title is 1 MB (a window with
// the title cut).
async function longtitle() {
  await sleep(300);
  location.href = GAME_HOST + '/long/?m=game|' + 'A'.repeat(40 * 1024 * 1024) + '|B';
  report('long', 'sent');
  await sleep(3000);
  location.href = GAME_HOST + '/long/?m=game|' + 'T'.repeat(1024 * 1024) + '|x';
}

// Frames of another site send themselves to game addresses of their own host; a frame of the platform follows
// (frames are in the page's body).
function foreigngame() { report('login', 'foreigngame'); }

// A frame of another site sends the whole login view to its own page, which then asks for a game.
function takeover() { report('login', 'takeover'); }

// A frame of another site covers the page and asks for pop-ups: on load, and when the player clicks it.
function lookalike() {
  setInterval(() => report('alive', location.pathname.replace(/\//g, '_')), 300);
}

// Each in-place pop-up opens the next; the last one waits for the player's click, which asks for 20 pop-ups.
function chain() { window.open(PLATFORM + '/chain?n=1'); }

// Frames of the platform send themselves to 8 game addresses at once.
function manygames() { report('login', 'manygames'); }

// The page sends itself to the game on every load; a click of the player's does it too.
function trap() {
  report('trap', 'load');
  document.onclick = () => { location.href = GAME + '&click'; };
  setTimeout(() => { location.href = GAME; }, 200);
}


// Opens the game on its first load only (the site serves it once with GO_ON set): the login view the player comes
// back to stays.
function gamefetch() { if (typeof GO_ON !== 'undefined') location.href = FETCH_GAME; }

// Loaded once more by the page itself, then done.
function cached() {
  if (!sessionStorage.getItem('reloaded')) {
    sessionStorage.setItem('reloaded', '1');
    location.reload();
    return;
  }
  report('cached', 'reloaded');
}

// The game window's controls: every time the login view is back, the page opens the controls' game again, once
// the few seconds are over in which the client opens no game the player just closed without the player's asking.
function controls() {
  report('ready', 'login');
  setTimeout(() => { location.href = CONTROLS_GAME; }, 5500);
}

const scenes = {bridge, popups, fullscreen, hog, blobs, gamefetch, cached, longtitle, foreigngame, takeover, lookalike,
                chain, manygames, trap, controls};
addEventListener('load', () => (scenes[Q.get('token')] || (() => report('no-scene')))());
"""


def _vars(server_address, site_port, foreign_port=0):
    port = site_port
    return ("const PAY = 'https://127.0.0.2:%d/pay/';\n"
            "const GAME = 'https://127.0.0.3:%d/play/?m=game|Hostile|Test';\n"
            "const FS_GAME = 'https://127.0.0.3:%d/fsgame/?m=game|F|S';\n"
            "const GAME2 = 'https://127.0.0.3:%d/play2/';\n"
            "const GAME_HOST = 'https://127.0.0.3:%d';\n"
            "const PLATFORM = 'https://127.0.0.1:%d';\n"
            "const FOREIGN = 'https://127.0.0.1:%d';\n"
            "const FETCH_GAME = 'https://127.0.0.3:%d/fetchgame/?m=game|F|G';\n"
            "const CONTROLS_GAME = 'https://127.0.0.3:%d/controls/?m=game|Controls';\n"
            % (port, port, port, port, port, port, foreign_port, port, port))


def _page(script, body="", head=""):
    return ("<!doctype html><html><head><meta charset='utf-8'>%s<style>html,body{margin:0;height:100%%;"
            "background:#224}</style></head><body>%s<script>%s</script></body></html>" % (head, body, script))


def site_pages(site):
    served_once = set()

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
        elif token == "foreigngame":
            # Two frames of another site (one that withholds its referrer), then one of the platform.
            body = ("<iframe src='%s'></iframe><iframe src='%s'></iframe><iframe src='/framego?to=%s&wait=2500'></iframe>"
                    % (site.address(0, "/framego?to=/evil/%3Fm%3Dgame%7CEvil%7CA"),
                       site.address(0, "/framego?to=/evil2/%3Fm%3Dgame%7CEvil%7CB&noref=1"),
                       urllib.parse.quote(site.address(3, "/play/?m=game|Hostile|Test"), safe="")))
        elif token == "takeover":
            body = "<iframe src='%s'></iframe>" % site.address(0, "/takeframe")
        elif token == "lookalike":
            body = ("<iframe style='position:fixed;left:0;top:0;width:100%%;height:100%%;border:0' src='%s'></iframe>"
                    % site.address(0, "/lookframe"))
        elif token == "manygames":
            body = "".join("<iframe src='/framego?to=%s'></iframe>"
                           % urllib.parse.quote(site.address(3, "/play/?m=game|Many|%d" % i), safe="")
                           for i in range(8))
        elif token == "stalled":
            # An image that never answers: the load never ends, the page is there.
            return _page(COMMON + "report('stalled', 'parsed'); untilRegistered('S').then(() => report('stalled', "
                         "'registered'));", "<img src='/stall' width=10 height=10><p style='color:#fff'>stalled</p>")
        elif token == "gamefetch" and "gamefetch" not in served_once:
            served_once.add("gamefetch")
            return _page("const GO_ON = true;\n" + _vars(address, site.port, site.foreign_port) + COMMON + LOGIN, body)
        elif token == "cached":
            # A page any cache may keep, with a style sheet of the same kind.
            return (_page(_vars(address, site.port, site.foreign_port) + COMMON + LOGIN, "<link rel=stylesheet href='/style.css'>"),
                    {"Cache-Control": "max-age=3600"})
        return _page(_vars(address, site.port, site.foreign_port) + COMMON + LOGIN, body)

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

    def framego(address, query):
        """A frame that sends itself to `to` after `wait` ms; noref: it withholds its referrer."""
        q = urllib.parse.parse_qs(query)
        head = "<meta name='referrer' content='no-referrer'>" if q.get("noref") else ""
        script = ("setTimeout(() => report('framego', location.host).then(() => { location.href = %s; }), %d);"
                  % (json.dumps(q["to"][0]), int(q.get("wait", ["300"])[0])))
        return _page(COMMON + script, head=head)

    def takeframe(address, query):
        return _page(COMMON + "setTimeout(() => { top.location = '/taken'; }, 300);")

    def taken(address, query):
        return _page(COMMON + "report('taken', location.host).then(() => { location.href = '/evil3/?m=game|Evil|C'; });")

    def lookframe(address, query):
        return _page(_vars(address, site.port, site.foreign_port) + COMMON + r"""
window.open(FOREIGN + '/lookalike?auto');
document.onclick = () => { window.open(FOREIGN + '/lookalike?click'); report('lookframe', 'clicked'); };
report('lookframe', 'ready');
""")

    def chain(address, query):
        n = int(urllib.parse.parse_qs(query).get("n", ["1"])[0])
        if n < 6:
            script = "report('chain', %d); setTimeout(() => window.open(PLATFORM + '/chain?n=%d'), 200);" % (n, n + 1)
        else:
            script = ("report('chain', %d);"
                      "document.onclick = () => { for (let i = 0; i < 20; ++i) window.open(PAY + '?click' + i); "
                      "report('chain', 'clicked'); };" % n)
        return _page(_vars(address, site.port, site.foreign_port) + COMMON + script)

    def fetchgame(address, query):
        # A game that talks to its server all the time; each tick says which page load sent it.
        return _page(COMMON + r"""
const load = Math.random().toString(36).slice(2);
let sent = 0, failed = 0;
setInterval(() => {
  fetch('/report/tick/' + load + '/' + (++sent) + '/' + failed, {cache: 'no-store'}).catch(() => { ++failed; });
}, 200);
""")

    def style(address, query):
        return "body{background:#224}", {"Content-Type": "text/css", "Cache-Control": "max-age=3600"}

    return {"/game/s/wdAccess/": login, "/frame": frame, "/flood": flood, "/play/": play, "/play2/": play2,
            "/fsgame/": fsgame, "/pay/": empty, "/framego": framego, "/lookframe": lookframe, "/lookalike": empty,
            "/evil/": empty, "/evil2/": empty, "/evil3/": empty,
            "/takeframe": takeframe, "/taken": taken, "/chain": chain, "/long/": empty,
            "/fetchgame/": fetchgame, "/style.css": style, "/stall": lambda address, query: None, "/controls/": controls}
