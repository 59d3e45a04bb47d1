// The page around the game: command line from the address, a store that lasts (IndexedDB), sound
// and fullscreen after the first touch, and a clear message for what stops the game.
(function () {
  var statusBox = document.getElementById("status");
  var messageBox = document.getElementById("message");
  var stopped = false;

  // A message over the game. fatal: the game cannot go on (the canvas is left as it is).
  function showMessage(title, text, fatal) {
    messageBox.innerHTML = "";
    var head = document.createElement("strong");
    head.textContent = title;
    var body = document.createElement("div");
    body.textContent = text;
    messageBox.appendChild(head);
    messageBox.appendChild(body);
    messageBox.className = "overlay shown";
    if (!fatal) setTimeout(function () { messageBox.className = "overlay"; }, 6000);
    if (fatal) { stopped = true; statusBox.className = "overlay"; }
    console.error("kestrava page: " + title + " " + text);
  }
  Module.showMessage = showMessage;

  // ?--platform=android&--frames=600 is the command line "--platform android --frames 600".
  var args = [];
  location.search.replace(/^\?/, "").split("&").forEach(function (part) {
    if (!part) return;
    part = decodeURIComponent(part.replace(/\+/g, " "));
    var eq = part.indexOf("=");
    if (part.lastIndexOf("--", 0) === 0 && eq > 0) { args.push(part.slice(0, eq)); args.push(part.slice(eq + 1)); }
    else args.push(part);
  });
  Module.arguments = args;
  Module.canvas = document.getElementById("canvas");
  Module.print = function (text) { console.log(text); };

  // WebGL 2 first: without it nothing would ever be drawn.
  var probe = document.createElement("canvas");
  var gl2 = null;
  try { gl2 = probe.getContext("webgl2"); } catch (e) { gl2 = null; }
  if (!gl2) {
    Module.noInitialRun = true;
    showMessage("This browser cannot show the game.",
      "Kestrava needs WebGL 2, which this browser does not offer (or has switched off). " +
      "Try a current Chrome, Firefox, Edge or Safari, or turn hardware acceleration on.", true);
  }

  Module.setStatus = function (text) {
    if (stopped) return;
    var m = /\((\d+(\.\d+)?)\/(\d+)\)/.exec(text || "");
    if (m) text = "Loading Kestrava… " + Math.round(100 * m[1] / m[3]) + "%";
    statusBox.textContent = text || "";
    statusBox.className = text ? "overlay shown" : "overlay";
  };
  Module.onRuntimeInitialized = function () { if (!stopped) statusBox.className = "overlay"; };

  // Anything thrown outside the game's own error handling (the data download too) ends up here.
  function failed(what) {
    var text = String(what && what.message ? what.message : what);
    if (/NetworkError|\.data|responseURL|404|Not Found/.test(text)) {
      showMessage("The game's data could not be loaded.",
        "The download stopped (" + text + "). Check the connection and reload the page.", true);
    } else {
      showMessage("The game stopped.", text + " Reload the page to play again.", true);
    }
  }
  window.addEventListener("error", function (e) { if (!stopped) failed(e.error || e.message); });
  window.addEventListener("unhandledrejection", function (e) { if (!stopped) failed(e.reason); });
  Module.onAbort = function (what) { if (!stopped) failed(what); };
  // The game's last error line, for the message when it stops on one.
  var lastError = "";
  Module.printErr = function (text) {
    console.warn(text);
    if (/error/i.test(text)) lastError = text;
  };
  Module.kestravaStopped = function (code) {
    if (stopped) return;
    if (code === 0) showMessage("The game has ended.", "Reload the page to play again.", true);
    else showMessage("The game stopped on an error.", (lastError || "exit code " + code) + " Reload the page to try again.", true);
  };

  // The store: the game keeps its settings file under $XDG_DATA_HOME; that folder is copied to and
  // from IndexedDB. The game starts only after the stored copy is read back.
  var storeOk = true;
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ENV.XDG_DATA_HOME = "/persist";
    FS.mkdir("/persist");
    try {
      FS.mount(IDBFS, {}, "/persist");
    } catch (e) {
      storeOk = false;
      refused(e);
      return;
    }
    addRunDependency("kestrava-store");
    try {
      FS.syncfs(true, function (err) {
        if (err) { storeOk = false; refused(err); }
        removeRunDependency("kestrava-store");
      });
    } catch (e) {
      storeOk = false;
      refused(e);
      removeRunDependency("kestrava-store");
    }
  });
  function refused(err) {
    showMessage("Progress will not be kept.",
      "This browser refused the game its storage (" + String(err && err.message ? err.message : err) +
      "); private windows often do. You can still play.", false);
  }
  // After each write of the store: copy it out; one copy at a time, a request made meanwhile is one more.
  var syncing = false, again = false;
  Module.kestravaPersist = function () {
    if (!storeOk) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) { storeOk = false; refused(err); return; }
      if (again) { again = false; Module.kestravaPersist(); }
      else console.log("kestrava page: store saved");
    });
  };

  // A phone may close a hidden page at any time: copy once more when it goes out of sight.
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden" && Module.kestravaPersist) Module.kestravaPersist();
  });

  // Browsers start sound only after a touch, click or key; the game's OpenAL runs on Web Audio.
  var audioContexts = [];
  ["AudioContext", "webkitAudioContext"].forEach(function (name) {
    var Original = window[name];
    if (!Original) return;
    var Tracked = function (options) {
      var ctx = new Original(options);
      audioContexts.push(ctx);
      return ctx;
    };
    Tracked.prototype = Original.prototype;
    window[name] = Tracked;
  });
  Module.kestravaAudioStates = function () { return audioContexts.map(function (c) { return c.state; }); };
  var askedFullscreen = false;
  function gesture(e) {
    audioContexts.forEach(function (ctx) { if (ctx.state === "suspended") ctx.resume(); });
    // Fullscreen and landscape on the first touch (a phone's browser allows them only then).
    if (!askedFullscreen && e.type === "touchend") {
      askedFullscreen = true;
      var root = document.documentElement;
      var request = root.requestFullscreen || root.webkitRequestFullscreen;
      if (request) {
        try {
          var p = request.call(root, { navigationUI: "hide" });
          if (p && p.then) p.then(lockLandscape, function () {});
        } catch (err) { /* the browser said no: the page stays as it is */ }
      }
    }
  }
  function lockLandscape() {
    if (screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(function () {});
  }
  ["touchend", "mouseup", "keydown", "pointerup"].forEach(function (t) {
    window.addEventListener(t, gesture, { capture: true, passive: true });
  });
  if ("ontouchstart" in window || navigator.maxTouchPoints > 0) document.body.classList.add("touch");
})();
