// Star Lantern: catch the falling stars with your lantern. Arrow keys, A/D or the mouse move it.
// State for tests and curious players lives in window.__game.
(function () {
  'use strict';
  var canvas = document.getElementById('stage');
  var ctx = canvas.getContext('2d');
  var game = window.__game = {
    score: 0, level: 1, missed: 0, frames: 0, replies: [], errors: [], audio: 'off', soundOn: true
  };
  var W = 0, H = 0, lantern = { x: 0, speed: 0 }, stars = [], sparks = [], keys = {};
  var skyline = [];

  function resize() {
    W = canvas.width = window.innerWidth || 800;
    H = canvas.height = window.innerHeight || 600;
    if (!lantern.x) lantern.x = W / 2;
    skyline = [];
    var x = 0, seed = 7;
    function rnd() { seed = (seed * 16807) % 2147483647; return seed / 2147483647; }
    while (x < W) { var w = 40 + rnd() * 90; skyline.push([x, w, 60 + rnd() * 140]); x += w; }
  }
  window.addEventListener('resize', resize);
  resize();

  // ---- Sound: a soft drone and a slow pentatonic melody, plus a chime per star. ----
  var audio = null, master = null, nextNote = 0, step = 0;
  var melody = [0, 2, 4, 7, 9, 7, 4, 2, 0, 4, 7, 12, 9, 7, 4, 2];
  function startAudio() {
    if (audio) { if (audio.state === 'suspended') audio.resume(); return; }
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) { game.audio = 'unsupported'; return; }
    audio = new AC();
    master = audio.createGain();
    master.gain.value = game.soundOn ? 0.25 : 0;
    master.connect(audio.destination);
    var drone = audio.createOscillator(), droneGain = audio.createGain();
    drone.type = 'triangle';
    drone.frequency.value = 110;
    droneGain.gain.value = 0.08;
    drone.connect(droneGain).connect(master);
    drone.start();
    nextNote = audio.currentTime + 0.1;
    audio.onstatechange = function () { game.audio = audio.state; };
    game.audio = audio.state;
  }
  function tone(freq, at, length, volume, type) {
    var o = audio.createOscillator(), g = audio.createGain();
    o.type = type || 'sine';
    o.frequency.value = freq;
    g.gain.setValueAtTime(0, at);
    g.gain.linearRampToValueAtTime(volume, at + 0.02);
    g.gain.exponentialRampToValueAtTime(0.001, at + length);
    o.connect(g).connect(master);
    o.start(at);
    o.stop(at + length + 0.05);
  }
  function scheduleMusic() {
    if (!audio || audio.state !== 'running') return;
    while (nextNote < audio.currentTime + 0.3) {
      var semis = melody[step % melody.length];
      tone(220 * Math.pow(2, semis / 12), nextNote, 0.5, 0.12, 'sine');
      nextNote += 0.42;
      step++;
    }
  }
  function chime() {
    if (!audio || audio.state !== 'running') return;
    var t = audio.currentTime;
    tone(880, t, 0.25, 0.2, 'triangle');
    tone(1320, t + 0.06, 0.3, 0.12, 'sine');
  }
  ['pointerdown', 'keydown'].forEach(function (ev) { window.addEventListener(ev, startAudio); });
  startAudio();

  document.getElementById('sound').addEventListener('click', function () {
    game.soundOn = !game.soundOn;
    this.textContent = 'Sound: ' + (game.soundOn ? 'on' : 'off');
    if (master) master.gain.value = game.soundOn ? 0.25 : 0;
  });

  // ---- The client's message box. ----
  function say(text) {
    if (!window.ClientBridge) { game.errors.push('no client bridge'); return; }
    ClientBridge.call('ShowMessageBox', text, function (error, result) {
      (error ? game.errors : game.replies).push(result);
      report('game-reply', error ? 'error' : 'ok', JSON.stringify(result));
    });
  }
  game.say = say;
  document.getElementById('message').addEventListener('click', function () {
    say('Score ' + game.score + ' on level ' + game.level + '. Keep the lantern lit!');
  });

  document.getElementById('topup').addEventListener('click', function () {
    window.open(this.dataset.open, '_blank');
  });

  // ---- Play. ----
  window.addEventListener('keydown', function (e) { keys[e.key] = true; });
  window.addEventListener('keyup', function (e) { keys[e.key] = false; });
  canvas.addEventListener('mousemove', function (e) { lantern.x = e.clientX; });

  function spawn() {
    var fall = 1.6 + game.level * 0.45 + Math.random() * 1.2;
    stars.push({ x: 30 + Math.random() * (W - 60), y: -20, vy: fall, spin: Math.random() * 6, r: 9 + Math.random() * 6 });
  }
  function drawStar(x, y, r, spin) {
    ctx.save();
    ctx.translate(x, y);
    ctx.rotate(spin);
    ctx.beginPath();
    for (var i = 0; i < 10; i++) {
      var rr = i % 2 ? r * 0.45 : r, a = i * Math.PI / 5;
      ctx.lineTo(Math.sin(a) * rr, -Math.cos(a) * rr);
    }
    ctx.closePath();
    ctx.fillStyle = '#ffe08a';
    ctx.shadowColor = '#ffcf5a';
    ctx.shadowBlur = 14;
    ctx.fill();
    ctx.restore();
  }
  function drawScene() {
    var sky = ctx.createLinearGradient(0, 0, 0, H);
    sky.addColorStop(0, '#0b1030');
    sky.addColorStop(0.6, '#27305e');
    sky.addColorStop(1, '#5b3a57');
    ctx.fillStyle = sky;
    ctx.fillRect(0, 0, W, H);
    ctx.fillStyle = 'rgba(255,255,255,0.6)';
    for (var i = 0; i < 80; i++) {
      var sx = (i * 97.3) % W, sy = (i * 53.7) % (H * 0.6);
      var tw = 0.5 + 0.5 * Math.sin(game.frames / 30 + i);
      ctx.globalAlpha = 0.3 + 0.5 * tw;
      ctx.fillRect(sx, sy, 2, 2);
    }
    ctx.globalAlpha = 1;
    ctx.fillStyle = '#120d22';
    skyline.forEach(function (b) { ctx.fillRect(b[0], H - b[2], b[1] - 4, b[2]); });
  }
  function drawLantern() {
    var y = H - 60;
    var glow = ctx.createRadialGradient(lantern.x, y, 4, lantern.x, y, 70);
    glow.addColorStop(0, 'rgba(255,200,90,0.55)');
    glow.addColorStop(1, 'rgba(255,200,90,0)');
    ctx.fillStyle = glow;
    ctx.fillRect(lantern.x - 70, y - 70, 140, 140);
    ctx.fillStyle = '#f0a93b';
    ctx.beginPath();
    ctx.ellipse(lantern.x, y, 26, 18, 0, 0, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = '#7b3f12';
    ctx.fillRect(lantern.x - 14, y - 22, 28, 5);
    ctx.fillRect(lantern.x - 14, y + 17, 28, 5);
  }
  function drawHud() {
    ctx.fillStyle = '#ffe3a3';
    ctx.font = 'bold 18px "DejaVu Sans", sans-serif';
    ctx.fillText('Score ' + game.score, 16, 28);
    ctx.font = '13px "DejaVu Sans", sans-serif';
    ctx.fillText('Level ' + game.level + '   missed ' + game.missed, 16, 48);
  }
  function frame() {
    if (game.bench) return;
    game.frames++;
    if (keys.ArrowLeft || keys.a) lantern.x -= 9;
    if (keys.ArrowRight || keys.d) lantern.x += 9;
    lantern.x = Math.max(26, Math.min(W - 26, lantern.x));
    if (game.frames % Math.max(14, 50 - game.level * 5) === 0) spawn();
    drawScene();
    for (var i = stars.length - 1; i >= 0; i--) {
      var s = stars[i];
      s.y += s.vy;
      s.spin += 0.05;
      if (s.y > H - 80 && s.y < H - 40 && Math.abs(s.x - lantern.x) < 34) {
        stars.splice(i, 1);
        game.score++;
        chime();
        for (var k = 0; k < 8; k++) sparks.push({ x: s.x, y: s.y, vx: Math.cos(k) * 3, vy: Math.sin(k) * 3, life: 24 });
        if (game.score % 10 === 0) {
          game.level++;
          say('Level ' + game.level + ' reached with ' + game.score + ' stars!');
        }
        continue;
      }
      if (s.y > H + 20) { stars.splice(i, 1); game.missed++; continue; }
      drawStar(s.x, s.y, s.r, s.spin);
    }
    for (var j = sparks.length - 1; j >= 0; j--) {
      var p = sparks[j];
      p.x += p.vx; p.y += p.vy; p.life--;
      if (p.life <= 0) { sparks.splice(j, 1); continue; }
      ctx.fillStyle = 'rgba(255,230,150,' + p.life / 24 + ')';
      ctx.fillRect(p.x, p.y, 3, 3);
    }
    drawLantern();
    drawHud();
    scheduleMusic();
    window.requestAnimationFrame(frame);
  }
  window.requestAnimationFrame(frame);

  // Hooks for black-box tests, as on the login page: /report/... tells the request log what the page saw,
  // act=<element id> (repeatable) clicks those elements in order after load, once per tab, and timing reports the
  // time of the load event.
  function report() {
    var parts = Array.prototype.map.call(arguments, function (p) { return encodeURIComponent(String(p)); });
    fetch('/report/' + parts.join('/'), { cache: 'no-store' }).catch(function () {});
  }
  var query = new URLSearchParams(window.location.search);
  var actions = query.getAll('act');
  // size: the page's viewport at load and after every change of size.
  function reportSize() { report('game-size', window.innerWidth + 'x' + window.innerHeight); }
  if (query.has('size')) window.addEventListener('resize', reportSize);
  // keys: every key that reaches the page, with the server the page was opened for.
  if (query.has('keys')) {
    window.addEventListener('keydown', function (e) { report('game-key', query.get('server') || '-', e.key); }, true);
  }
  // heavy=<MB>: after load, keeps about that much script data alive (small objects, as a game's world is), makes a
  // little garbage every frame as games do, then watches the frames for 20 s and fetches
  // /report/heavy/<frames per second>/<worst gap ms>/<gaps over 50 ms>/<MB kept>.
  function heavy(mb) {
    var world = window.__heavy = [], kept = 0, bytesPerNode = 80;
    function build() {
      var t0 = performance.now();
      while (kept < mb * 1048576 && performance.now() - t0 < 30) {
        var chunk = new Array(4096);
        for (var i = 0; i < chunk.length; i++) chunk[i] = {id: i, x: i * 0.5, y: -i, next: null, tag: 'n' + (i & 255)};
        world.push(chunk);
        kept += chunk.length * bytesPerNode;
      }
      if (kept < mb * 1048576) {
        setTimeout(build, 0);
        return;
      }
      var last = 0, worst = 0, over = 0, frames = 0, start = 0, litter = [];
      function watch(now) {
        litter.push(new Array(256).fill(now));
        if (litter.length > 60) litter = [];
        if (start === 0) {
          start = last = now;
        } else {
          var gap = now - last;
          worst = Math.max(worst, gap);
          if (gap > 50) over++;
          frames++;
          last = now;
        }
        if (now - start < 20000) {
          window.requestAnimationFrame(watch);
          return;
        }
        report(
            'heavy', (frames * 1000 / (now - start)).toFixed(1), Math.round(worst), over, Math.round(kept / 1048576));
      }
      window.requestAnimationFrame(watch);
    }
    build();
  }

  // frames=<discs>[&canvas=<W>x<H>]: a stand-in for a busy canvas game instead of Star Lantern: a gradient, that many
  // moving translucent discs and a line of text every frame, on a canvas of that many pixels centred in the page
  // (the whole page without canvas=). After 3 s of warming up it fetches /report/frames-begin, watches the frames for
  // 20 s and fetches
  // /report/frames/<frames per second>/<worst gap ms>/<gaps over 25 ms>/<gaps over 50 ms>/<canvas W>x<H>.
  function framesBench(count, size) {
    game.bench = true;
    var match = /^(\d+)x(\d+)$/.exec(size || '');
    if (match) {
      canvas.style.width = match[1] + 'px';
      canvas.style.height = match[2] + 'px';
      canvas.style.margin = 'auto';
      canvas.style.position = 'absolute';
      canvas.style.inset = '0';
    }
    var w = canvas.width = match ? Number(match[1]) : window.innerWidth;
    var h = canvas.height = match ? Number(match[2]) : window.innerHeight;
    var discs = [], seed = 11;
    function rnd() { seed = (seed * 16807) % 2147483647; return seed / 2147483647; }
    for (var i = 0; i < count; i++) {
      discs.push({ x: rnd() * w, y: rnd() * h, vx: (rnd() - 0.5) * 8, vy: (rnd() - 0.5) * 8, r: 6 + rnd() * 18,
                   colour: 'hsla(' + Math.round(rnd() * 360) + ',80%,60%,0.7)' });
    }
    var sky = ctx.createLinearGradient(0, 0, w, h);
    sky.addColorStop(0, '#0b1030');
    sky.addColorStop(1, '#5b3a57');
    var begin = 0, start = 0, last = 0, frames = 0, worst = 0, over25 = 0, over50 = 0;
    function draw(now) {
      ctx.fillStyle = sky;
      ctx.fillRect(0, 0, w, h);
      for (var i = 0; i < discs.length; i++) {
        var d = discs[i];
        d.x += d.vx; d.y += d.vy;
        if (d.x < 0 || d.x > w) d.vx = -d.vx;
        if (d.y < 0 || d.y > h) d.vy = -d.vy;
        ctx.fillStyle = d.colour;
        ctx.beginPath();
        ctx.arc(d.x, d.y, d.r, 0, Math.PI * 2);
        ctx.fill();
      }
      ctx.fillStyle = '#ffe3a3';
      ctx.font = 'bold 18px "DejaVu Sans", sans-serif';
      ctx.fillText(discs.length + ' discs, frame ' + frames, 16, 28);
      if (!begin) begin = now;
      if (now - begin >= 3000) {
        if (!start) {
          start = last = now;
          report('frames-begin');
        } else {
          var gap = now - last;
          worst = Math.max(worst, gap);
          if (gap > 25) over25++;
          if (gap > 50) over50++;
          frames++;
          last = now;
        }
        if (now - start >= 20000) {
          report('frames', (frames * 1000 / (now - start)).toFixed(1), Math.round(worst), over25, over50, w + 'x' + h);
          return;
        }
      }
      window.requestAnimationFrame(draw);
    }
    window.requestAnimationFrame(draw);
  }

  window.addEventListener('load', function() {
    if (query.has('frames')) framesBench(Number(query.get('frames')) || 400, query.get('canvas'));
    if (query.has('heavy')) heavy(Number(query.get('heavy')) || 1024);
    // timing: the clock time of the load event, for measuring a navigation from another page.
    if (query.has('timing')) report('game-loaded', Date.now(), query.get('server') || '-');
    if (query.has('size')) reportSize();
    if (!actions.length || sessionStorage.getItem('demo-acted')) return;
    sessionStorage.setItem('demo-acted', '1');
    actions.forEach(function (id, i) {
      setTimeout(function () {
        var el = document.getElementById(id);
        report('game-clicked', id, el ? 'found' : 'missing');
        if (el) el.click();
      }, 1500 + 500 * i);
    });
  });
})();
