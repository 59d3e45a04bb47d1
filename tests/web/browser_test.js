// The browser build in headless Chromium (WebGL 2 on SwiftShader), driven over the DevTools protocol:
// a phone's browser loads the page, the main menu comes up, START GAME is tapped, the jet flies for a
// few seconds under touch input, screenshots are kept, and after a reload the store still holds what
// the first visit wrote. Then the page's messages: no WebGL 2, data that fails to load, storage refused.
//
// Usage: node tests/web/browser_test.js WEB_BUILD OUT_DIR [--bench]
//   --bench: only the visit and the reload, then one JSON line of figures: the download's size (raw and
//   gzip), the time from asking for the page to its first frame and to the main menu's first frame
//   (the trace line's arrival on the console), and the flight's frames per second under touch input.
// The game's trace is written to the console (--trace /dev/stdout); every check reads it.
"use strict";

const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");

const [buildDir, outDir] = process.argv.slice(2).filter((a) => !a.startsWith("--"));
const bench = process.argv.includes("--bench");
if (!buildDir || !outDir) {
  console.error("usage: node browser_test.js WEB_BUILD OUT_DIR [--bench]");
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

const PHONE = {
  userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36",
  viewport: { width: 960, height: 540, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true },
};

let failures = 0;
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures++;
  return ok;
}

// ------------------------------------------------------------------ a static server for the build

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };
function serve(dir) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    const file = path.join(root, name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end("not found");
      return;
    }
    res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-store" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// ------------------------------------------------------------------ a page and its trace

// Collects the console: trace lines (JSON) and everything else.
function watchConsole(page) {
  const state = { trace: [], text: [], waiters: [] };
  page.on("console", (msg) => {
    const text = msg.text();
    const at = Date.now();
    for (const line of text.split("\n")) {
      let json = null;
      if (line.startsWith("{")) {
        try { json = JSON.parse(line); } catch (e) { json = null; }
      }
      if (json) { json.at = at; state.trace.push(json); } else state.text.push(line);
    }
    state.waiters = state.waiters.filter((w) => !w());
  });
  page.on("pageerror", (err) => state.text.push("pageerror: " + err.message));
  return state;
}

function waitFor(state, test, seconds, what) {
  return new Promise((resolve, reject) => {
    const found = test();
    if (found) return resolve(found);
    const timer = setTimeout(() => {
      reject(new Error("timed out after " + seconds + " s waiting for " + what + "; last console lines:\n  " +
        state.text.slice(-15).join("\n  ")));
    }, seconds * 1000);
    state.waiters.push(() => {
      const v = test();
      if (v) { clearTimeout(timer); resolve(v); }
      return !!v;
    });
  });
}

const lastFrame = (state) => { for (let i = state.trace.length - 1; i >= 0; i--) if ("scene" in state.trace[i]) return state.trace[i]; return null; };

async function phonePage(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate(PHONE);
  return { context, page, state: watchConsole(page) };
}

function messageOf(page) {
  return page.evaluate(() => {
    const m = document.getElementById("message");
    return m && m.classList.contains("shown") ? m.textContent : "";
  });
}

// The centre of a layout element in CSS pixels (layout rectangles are pixels from the bottom-left).
function centreOf(rect, screenHeight) {
  const dpr = PHONE.viewport.deviceScaleFactor;
  return { x: (rect[0] + rect[2] / 2) / dpr, y: (screenHeight - (rect[1] + rect[3] / 2)) / dpr };
}

// ------------------------------------------------------------------ the runs

async function playRun(browser, base, figures) {
  const { page, state } = await phonePage(browser);
  const args = ["--trace=/dev/stdout", "--trace-events=layout,prefs", "--watch",
    "Player.FighterController.speed", "Player.transform.position", "Time.frameCount"];
  const started = Date.now();
  await page.goto(base + "/index.html?" + args.map(encodeURIComponent).join("&"));

  // The main menu: its first frame line, and the layout that shows START GAME.
  const first = await waitFor(state, () => state.trace.find((l) => "scene" in l), 180, "the first frame");
  figures.firstFrameMs = first.at - started;
  const menu = await waitFor(state, () => state.trace.find((l) => l.scene === "MainMenu"), 180, "the main menu");
  figures.firstMenuFrameMs = menu.at - started;
  // The newest layout (it is written when the screen changes) and an element of it by its end.
  const latestLayout = () => {
    for (let i = state.trace.length - 1; i >= 0; i--) if (state.trace[i].layout) return state.trace[i].layout;
    return [];
  };
  const element = (suffix) => latestLayout().find((el) => el.name.endsWith(suffix));
  const play = await waitFor(state, () => element("ButtonStartGame/Face"), 60, "START GAME in the menu's layout");
  check(true, "the main menu came up after " + figures.firstMenuFrameMs + " ms");
  check(await page.evaluate(() => !document.getElementById("message").classList.contains("shown")),
    "no message covers the menu");
  await new Promise((r) => setTimeout(r, 2500));   // the buttons fly in; touches count once they land
  await page.screenshot({ path: path.join(outDir, "web-menu.png") });

  // The screen size the game laid out for (the canvas fills the page).
  const screen = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
  check(screen[0] === PHONE.viewport.width && screen[1] === PHONE.viewport.height,
    "the canvas fills the page: " + screen.join("x"));

  // Tap START GAME, then the F17 and SELECT on the fighter choice (the choice is stored), until the flight runs.
  const tapAt = async (rect) => { const c = centreOf(rect, screen[1]); await page.touchscreen.tap(c.x, c.y); };
  const inFlight = () => { const f = lastFrame(state); return f && f.scene === "GameScene01" ? f : null; };
  const deadline = Date.now() + 90000;
  const tapped = [];
  await tapAt(play.rect);
  tapped.push("ButtonStartGame");
  await new Promise((r) => setTimeout(r, 500));
  const audioAfter = await page.evaluate(() => Module.kestravaAudioStates());
  check(audioAfter.length > 0 && audioAfter.every((st) => st === "running"), "the game's sound (OpenAL on Web Audio) runs after the first touch (" + audioAfter.join(", ") + ")");
  check(await page.evaluate(() => !!document.fullscreenElement), "the first touch takes the page fullscreen");
  while (!inFlight() && Date.now() < deadline) {
    await new Promise((r) => setTimeout(r, 2000));
    if (inFlight()) break;
    const select = element("ButtonSelect/Face");
    const start = element("ButtonStartGame/Face");
    const f17 = latestLayout().find((el) => /ButtonF17\/[^/]*$/.test(el.name));
    if (select && f17 && !tapped.includes("ButtonF17")) { await tapAt(f17.rect); tapped.push("ButtonF17"); }
    else if (select) { await tapAt(select.rect); tapped.push("ButtonSelect"); }
    else if (start) { await tapAt(start.rect); tapped.push("ButtonStartGame"); }
  }
  const firstFlight = await waitFor(state, inFlight, 30, "the flight scene (tapped: " + tapped.join(", ") + ")");
  check(true, "START GAME led to the flight (tapped " + tapped.join(", ") + ")");

  // Fly: a finger on the stick side and one on the throttle side, moving, for a few seconds.
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  const W = PHONE.viewport.width, H = PHONE.viewport.height;
  const flightStart = Date.now();
  const startFrame = firstFlight.frame;
  await touch("touchStart", [{ x: W * 0.2, y: H * 0.7, id: 1 }, { x: W * 0.85, y: H * 0.6, id: 2 }]);
  for (let i = 0; i < 40; i++) {
    const a = i / 40 * Math.PI * 2;
    await touch("touchMove", [{ x: W * 0.2 + 40 * Math.sin(a), y: H * 0.7 - 30 * Math.cos(a), id: 1 },
      { x: W * 0.85, y: H * (0.6 - 0.2 * i / 40), id: 2 }]);
    await new Promise((r) => setTimeout(r, 100));
  }
  await touch("touchEnd", []);
  await new Promise((r) => setTimeout(r, 1000));
  await page.screenshot({ path: path.join(outDir, "web-flight.png") });
  const flightSeconds = (Date.now() - flightStart) / 1000;
  const endFlight = lastFrame(state);
  const flightLines = state.trace.filter((l) => l.scene === "GameScene01" && l.watch);
  figures.flightFps = (endFlight.frame - startFrame) / flightSeconds;
  check(endFlight.scene === "GameScene01", "still flying after " + flightSeconds.toFixed(1) + " s of touch input");
  check(endFlight.frame - startFrame >= 10, "the flight ran " + (endFlight.frame - startFrame) + " frames (" + figures.flightFps.toFixed(1) + " fps)");
  const positions = flightLines.map((l) => l.watch["Player.transform.position"]).filter((p) => Array.isArray(p));
  const moved = positions.length > 1 && positions[0].some((v, i) => Math.abs(v - positions[positions.length - 1][i]) > 1);
  check(moved, "the jet moved: " + JSON.stringify(positions[0]) + " to " + JSON.stringify(positions[positions.length - 1]));
  const errors = state.trace.filter((l) => typeof l.log === "string" && l.log.startsWith("error:"));
  check(errors.length === 0, "no errors in the game's log" + (errors.length ? ": " + errors.map((e) => e.log).join("; ") : ""));
  // A page whose data lacks the font still runs, but with every label and button blank.
  const noText = state.trace.filter((l) => typeof l.log === "string" && l.log.includes("texts will not be drawn"));
  check(noText.length === 0, "the texts have their font" + (noText.length ? ": " + noText[0].log : ""));

  // What the store took during the visit: every write that reached the file, last value per key.
  const written = {};
  for (const l of state.trace) if (l.pref !== undefined && l.onDisk) written[l.pref] = l.value;
  check(written.currentFighter === 1, "the game stored the chosen jet (the F17 is 1): " + JSON.stringify(written));
  // The copy to IndexedDB runs after each write: wait until the last one is saved.
  const lastWrite = Math.max(...state.trace.filter((l) => l.pref !== undefined).map((l) => l.at));
  await waitFor(state, () => state.text.some((t) => t.includes("store saved")) &&
    Date.now() - lastWrite > 500, 20, "the store to be saved");

  // Reload as a returning player: a few frames, then the store as it stands.
  state.trace.length = 0;
  state.text.length = 0;
  await page.goto(base + "/index.html?--frames=5&--dump-prefs&--quiet");
  const dump = await waitFor(state, () => state.trace.find((l) => !("frame" in l)), 120, "the stored settings after the reload");
  delete dump.at;
  const kept = Object.entries(written).every(([k, v]) => dump[k] === v);
  check(kept, "the store survived the reload: " + JSON.stringify(dump));
  return page.browserContext().close();
}

async function messageRun(browser, base, what, prepare, pattern, alsoMenu) {
  const { context, page, state } = await phonePage(browser);
  await prepare(page);
  await page.goto(base + "/index.html?--trace=/dev/stdout");
  let text = "";
  const until = Date.now() + 60000;
  while (Date.now() < until && !pattern.test(text)) {
    await new Promise((r) => setTimeout(r, 250));
    text = await messageOf(page);
  }
  check(pattern.test(text), what + ": the page says \"" + text + "\"");
  if (alsoMenu) {
    const menu = await waitFor(state, () => state.trace.find((l) => l.scene === "MainMenu"), 180, "the main menu").catch(() => null);
    check(!!menu, what + ": the game still reaches the main menu");
  }
  await context.close();
}

function sizes(dir) {
  let raw = 0, gz = 0;
  for (const f of ["index.html", "index.js", "index.wasm", "index.data"]) {
    const p = path.join(dir, f);
    if (!fs.existsSync(p)) continue;
    const bytes = fs.readFileSync(p);
    raw += bytes.length;
    gz += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { downloadBytes: raw, downloadGzipBytes: gz };
}

(async () => {
  const server = await serve(buildDir);
  const base = "http://127.0.0.1:" + server.address().port;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kestrava-chromium-"));
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
    "--no-default-browser-check", "--autoplay-policy=user-gesture-required", "--mute-audio"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");   // Chromium's sandbox refuses root
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true, userDataDir: profile, args, protocolTimeout: 300000,
  });
  const figures = sizes(buildDir);
  try {
    await playRun(browser, base, figures);
    if (!bench) await messageRun(browser, base, "no WebGL 2", (page) => page.evaluateOnNewDocument(() => {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === "webgl2" ? null : original.call(this, kind, ...rest);
      };
    }), /WebGL 2/);
    if (!bench) await messageRun(browser, base, "data that fails to load", async (page) => {
      await page.setRequestInterception(true);
      page.on("request", (r) => (r.url().endsWith(".data") ? r.abort("failed") : r.continue()));
    }, /data could not be loaded/);
    if (!bench) await messageRun(browser, base, "storage refused", (page) => page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, "indexedDB", { get() { throw new DOMException("The user denied permission to access the database.", "SecurityError"); } });
    }), /Progress will not be kept/, true);
  } catch (e) {
    check(false, e.message);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (bench) console.log(JSON.stringify(figures));
  console.log(failures ? failures + " check(s) failed" : "all checks passed");
  process.exit(failures ? 1 : 0);
})();
