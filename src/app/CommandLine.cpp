// The command line: reading the options, the usage and help texts, and main()'s dispatch.
//
// Sections: value readers · the option table · checks across options · texts · main
#include "app/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>

#include "app/Overrides.h"
#include "app/Runner.h"
#include "app/Watch.h"
#include "app/Window.h"
#include "engine/platform/Device.h"

namespace kestrava {
namespace {

// ---------------------------------------------------------------- value readers

bool readLong(const std::string& text, long long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

bool readUnsigned(const std::string& text, std::uint64_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

bool readFloat(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

// "1280x720", both sides 1..16384 pixels.
bool readSize(const std::string& text, int& width, int& height) {
    std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    if (!readLong(text.substr(0, x), w) || !readLong(text.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool readTraceEvents(const std::string& text, TraceEvents& out, std::string& error) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        std::string kind = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (kind == "contacts") out.contacts = true;
        else if (kind == "prefs") out.prefs = true;
        else if (kind == "sound") out.sound = true;
        else if (kind == "gui") out.gui = true;
        else if (kind == "sdk") out.sdk = true;
        else if (kind == "layout") out.layout = true;
        else if (kind == "all") out = TraceEvents{true, true, true, true, true, true};
        else {
            error = "--trace-events: unknown kind '" + kind + "' (contacts, prefs, sound, gui, sdk, layout, all; comma-separated)";
            return false;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// ---------------------------------------------------------------- the option table

enum class Arity { Flag, One, Many };

struct Option {
    Arity arity;
    // Reads one value (or none for a flag); false with the reason.
    std::function<bool(RunOptions&, const std::string&, std::string&)> read;
};

const std::map<std::string, Option>& optionTable() {
    static const std::map<std::string, Option> table = [] {
        std::map<std::string, Option> t;
        auto flag = [&](const char* name, std::function<void(RunOptions&)> set) {
            t[name] = Option{Arity::Flag, [set](RunOptions& o, const std::string&, std::string&) { set(o); return true; }};
        };
        auto one = [&](const char* name, std::function<bool(RunOptions&, const std::string&, std::string&)> read) {
            t[name] = Option{Arity::One, std::move(read)};
        };
        auto many = [&](const char* name, std::function<bool(RunOptions&, const std::string&, std::string&)> read) {
            t[name] = Option{Arity::Many, std::move(read)};
        };

        flag("--headless", [](RunOptions& o) { o.headless = true; });
        flag("--dump-prefs", [](RunOptions& o) { o.dumpPrefs = true; });
        flag("--release", [](RunOptions& o) { o.release = true; });
        flag("--stats", [](RunOptions& o) { o.stats = true; });
        flag("--quiet", [](RunOptions& o) { o.quiet = true; });
        flag("--version", [](RunOptions& o) { o.showVersion = true; });
        flag("--help", [](RunOptions& o) { o.showHelp = true; });

        one("--scene", [](RunOptions& o, const std::string& v, std::string& e) {
            if (v.empty() || v.find('/') != std::string::npos || v.find('\\') != std::string::npos) {
                e = "--scene takes a scene name from data/scenes (no folders)";
                return false;
            }
            o.scene = v;
            return true;
        });
        one("--frames", [](RunOptions& o, const std::string& v, std::string& e) {
            long long n = 0;
            if (!readLong(v, n) || n < 0 || n > LONG_MAX / 2) {
                e = "--frames takes a whole number of frames from 0, not '" + v + "'";
                return false;
            }
            o.frames = static_cast<long>(n);
            return true;
        });
        one("--dt", [](RunOptions& o, const std::string& v, std::string& e) {
            double dt = 0;
            if (!readFloat(v, dt) || dt <= 0 || dt > 10) {
                e = "--dt takes the frame step in seconds, above 0 and at most 10 (e.g. 0.0166667), not '" + v + "'";
                return false;
            }
            o.dt = static_cast<float>(dt);
            return true;
        });
        one("--seed", [](RunOptions& o, const std::string& v, std::string& e) {
            if (!readUnsigned(v, o.seed)) {
                e = "--seed takes a whole number from 0, not '" + v + "'";
                return false;
            }
            return true;
        });
        one("--data", [](RunOptions& o, const std::string& v, std::string& e) {
            if (v.empty()) { e = "--data takes a folder"; return false; }
            o.dataDir = v;
            return true;
        });
        one("--prefs", [](RunOptions& o, const std::string& v, std::string& e) {
            if (v.empty()) { e = "--prefs takes a file path (or :memory:)"; return false; }
            o.prefsPath = v;
            return true;
        });
        one("--input", [](RunOptions& o, const std::string& v, std::string& e) {
            if (v.empty()) { e = "--input takes a file"; return false; }
            o.inputPath = v;
            return true;
        });
        one("--trace", [](RunOptions& o, const std::string& v, std::string& e) {
            if (v.empty()) { e = "--trace takes a file"; return false; }
            o.tracePath = v;
            return true;
        });
        one("--trace-events", [](RunOptions& o, const std::string& v, std::string& e) { return readTraceEvents(v, o.traceEvents, e); });
        one("--platform", [](RunOptions& o, const std::string& v, std::string& e) {
            engine::RuntimePlatform p;
            if (!engine::Device::parsePlatform(v, p)) {
                e = "--platform: unknown platform '" + v + "' (linux, windows, osx, webgl, editor, android, ios, wp8, blackberry, tizen)";
                return false;
            }
            o.platform = v;
            return true;
        });
        one("--device-model", [](RunOptions& o, const std::string& v, std::string&) {
            o.hasDeviceModel = true;
            o.deviceModel = v;
            return true;
        });
        one("--screen", [](RunOptions& o, const std::string& v, std::string& e) {
            if (!readSize(v, o.screenWidth, o.screenHeight)) {
                e = "--screen takes WIDTHxHEIGHT in pixels (e.g. 1280x720), not '" + v + "'";
                return false;
            }
            return true;
        });
        one("--ads", [](RunOptions& o, const std::string& v, std::string& e) {
            if (v != "online" && v != "offline" && v != "nofill") {
                e = "--ads takes online, offline or nofill, not '" + v + "'";
                return false;
            }
            o.ads = v;
            return true;
        });
        one("--window", [](RunOptions& o, const std::string& v, std::string& e) {
            if (!readSize(v, o.windowWidth, o.windowHeight)) {
                e = "--window takes WIDTHxHEIGHT (e.g. 1280x720), not '" + v + "'";
                return false;
            }
            return true;
        });
        one("--vsync", [](RunOptions& o, const std::string& v, std::string& e) {
            if (v != "on" && v != "off") {
                e = "--vsync takes on or off, not '" + v + "'";
                return false;
            }
            o.vsync = v == "on";
            return true;
        });
        one("--screenshot", [](RunOptions& o, const std::string& v, std::string& e) {
            if (v.empty()) { e = "--screenshot takes a PNG file"; return false; }
            o.screenshotPath = v;
            return true;
        });
        one("--screenshot-frame", [](RunOptions& o, const std::string& v, std::string& e) {
            long long n = 0;
            if (!readLong(v, n) || n < 0 || n > LONG_MAX / 2) {
                e = "--screenshot-frame takes a frame number from 0, not '" + v + "'";
                return false;
            }
            o.screenshotFrame = static_cast<long>(n);
            return true;
        });

        many("--watch", [](RunOptions& o, const std::string& v, std::string& e) {
            WatchPath path;
            if (!WatchPath::parse(v, path, e)) {
                e = "--watch " + e;
                return false;
            }
            o.watches.push_back(v);
            return true;
        });
        many("--set", [](RunOptions& o, const std::string& v, std::string& e) {
            Overrides check;
            if (!check.add(v, e)) return false;
            o.overrides.push_back(v);
            return true;
        });
        many("--set-pref", [](RunOptions& o, const std::string& v, std::string& e) {
            std::size_t eq = v.find('=');
            long long value = 0;
            if (eq == std::string::npos || eq == 0 || !readLong(v.substr(eq + 1), value) || value < INT_MIN || value > INT_MAX) {
                e = "--set-pref takes KEY=VALUE with a whole-number value (settings are 32-bit integers), not '" + v + "'";
                return false;
            }
            o.prefSets.emplace_back(v.substr(0, eq), static_cast<int>(value));
            return true;
        });
        many("--joystick", [](RunOptions& o, const std::string& v, std::string& e) {
            if (v.empty()) { e = "--joystick takes a joystick name"; return false; }
            o.joysticks.push_back(v);
            return true;
        });
        return t;
    }();
    return table;
}

// ---------------------------------------------------------------- checks across options

bool checkTogether(const RunOptions& o, std::string& error) {
    if (!o.inputPath.empty() && !o.headless) {
        error = "--input plays a script into a headless run; add --headless";
        return false;
    }
    if (!o.screenshotPath.empty() && o.headless) {
        error = "--screenshot needs a window (leave out --headless; on a machine without a display run under xvfb-run)";
        return false;
    }
    if (o.screenshotFrame >= 0 && o.screenshotPath.empty()) {
        error = "--screenshot-frame goes with --screenshot FILE";
        return false;
    }
    if (o.screenshotFrame >= 0 && o.frames >= 0 && o.screenshotFrame >= o.frames) {
        error = "--screenshot-frame " + std::to_string(o.screenshotFrame) + " is past the last frame of --frames " + std::to_string(o.frames) +
                " (frames count from 0)";
        return false;
    }
    return true;
}

}  // namespace

RunOptions parseOptions(const std::vector<std::string>& args, std::string& error) {
    RunOptions o;
    error.clear();
    const auto& table = optionTable();
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string inlineValue;
        bool hasInline = false;
        if (arg == "-h") arg = "--help";
        if (arg.rfind("--", 0) == 0) {
            std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                hasInline = true;
                arg = arg.substr(0, eq);
            }
        } else {
            error = "unexpected argument '" + arg + "' (options start with --)";
            return o;
        }
        auto it = table.find(arg);
        if (it == table.end()) {
            error = "unknown option '" + arg + "'";
            return o;
        }
        const Option& opt = it->second;
        if (opt.arity == Arity::Flag) {
            if (hasInline) {
                error = arg + " takes no value";
                return o;
            }
            opt.read(o, "", error);
            continue;
        }
        if (hasInline) {
            if (!opt.read(o, inlineValue, error)) return o;
            continue;
        }
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
            error = arg + " needs a value";
            return o;
        }
        if (!opt.read(o, args[++i], error)) return o;
        // "--watch A B C": a repeatable option takes every value up to the next option.
        if (opt.arity == Arity::Many)
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
                if (!opt.read(o, args[++i], error)) return o;
    }
    if (!checkTogether(o, error)) return o;
    return o;
}

std::string checkEnvironment(const RunOptions& o) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(o.dataDir, ec)) return "--data: no data folder at " + o.dataDir;
    if (!o.scene.empty() && !fs::is_regular_file(fs::path(o.dataDir) / "scenes" / (o.scene + ".json"), ec))
        return "--scene: no scene named '" + o.scene + "' in " + (fs::path(o.dataDir) / "scenes").string();
    if (!o.inputPath.empty() && !std::ifstream(o.inputPath)) return "--input: cannot read " + o.inputPath;
    return "";
}

// ---------------------------------------------------------------- texts

std::string versionText() { return std::string("kestrava ") + KESTRAVA_VERSION; }

std::string usageLine() {
    return "usage: kestrava [--headless] [--scene NAME] [--frames N] [--dt S] [--seed N] [--data DIR] [--prefs PATH] "
           "[--input FILE] [--trace FILE] [--trace-events KINDS] [--watch SPEC...] [--set SPEC=VALUE...] "
           "[--set-pref KEY=VALUE...] [--dump-prefs] [--platform NAME] [--device-model TEXT] [--screen WxH] "
           "[--joystick NAME...] [--release] [--ads online|offline|nofill] [--window WxH] [--vsync on|off] "
           "[--screenshot FILE] [--screenshot-frame N] [--stats] [--quiet] [--version] [--help]";
}

std::string helpText() {
    return versionText() + " - arcade air combat\n\n" + usageLine() + R"(

Without --headless the game opens a window at the first scene of data/build.json.

Running
  --headless              no window and no sound device; fixed time step; scripted input
  --scene NAME            start in data/scenes/NAME.json (default: the first scene of build.json)
  --frames N              stop after N frames (headless default: when the game quits, at most 36000)
  --dt S                  headless frame step in seconds (default 1/60)
  --seed N                the random generator's seed (default 1)
  --data DIR              scenes, templates and settings data from DIR (default: the installed data/)
  --prefs PATH            the settings file (default $XDG_DATA_HOME/kestrava/prefs.db; :memory: for none)
  --quiet                 do not echo the debug log on standard error

Scripting and observation (see docs/command-line.md)
  --input FILE            play an input script (JSON Lines) into a headless run
  --trace FILE            write the trace (JSON Lines): a line per frame, plus log and scene-load events
  --trace-events KINDS    also trace contacts, prefs, sound, gui, sdk, layout (comma-separated, or all)
  --watch SPEC...         values for every frame line: Player.FighterController.speed, *.Camera.fieldOfView,
                          **.BulletScript.gameObject.id, Time.timeScale, Class::field, #Component, #tag:NAME
  --set SPEC=VALUE...     set a field on matching objects of every scene and copy as they load (VALUE is JSON)
  --set-pref KEY=VALUE... store settings before the first scene wakes
  --dump-prefs            print every stored setting as one JSON object at exit

Device facts
  --platform NAME         linux windows osx webgl editor android ios wp8 blackberry tizen
  --device-model TEXT     the device model the game sees
  --screen WxH            the screen size the game sees (headless default 1280x720)
  --joystick NAME...      joystick names the game sees
  --release               a release build (not a development build)
  --ads MODE              the ad stand-in's network: online, offline or nofill

Window
  --window WxH            window size (default 1280x720)
  --vsync on|off          wait for the display (default on)
  --screenshot FILE       write a PNG of one frame
  --screenshot-frame N    which frame (default: the last of --frames, else the first)
  --stats                 print timings at exit as one JSON line

  --version               print the version
  --help                  this text

Exit codes: 0 ok, 1 no window or another run-time failure, 2 bad command line, input script or
override, 3 bad scene or template data.
)";
}

// ---------------------------------------------------------------- main

int runCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    std::string error;
    RunOptions options = parseOptions(args, error);
    if (!error.empty()) {
        std::cerr << "kestrava: " << error << "\n" << usageLine() << "\n";
        return kExitUsage;
    }
    if (options.showHelp) {
        std::cout << helpText();
        return kExitOk;
    }
    if (options.showVersion) {
        std::cout << versionText() << "\n";
        return kExitOk;
    }
    if (std::string env = checkEnvironment(options); !env.empty()) {
        std::cerr << "kestrava: " << env << "\n" << usageLine() << "\n";
        return kExitUsage;
    }
    if (options.headless) {
        Runner runner(options);
        return runner.run();
    }
    return runWindowed(options, std::cout, std::cerr);
}

}  // namespace kestrava
