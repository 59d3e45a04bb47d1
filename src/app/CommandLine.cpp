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

#include "app/Overrides.h"
#include "app/Runner.h"
#include "app/Watch.h"
#include "app/Window.h"
#include "engine/core/DataName.h"
#include "engine/core/Json.h"
#include "engine/platform/Device.h"

namespace kestrava {
namespace {

// ---------------------------------------------------------------- value readers

bool readLong(const std::string& text, long long& out) {
    // strtoll turns empty text into 0 and leaves end on the terminator, which would pass the last
    // test, so empty text is refused first.
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success; a value left by an earlier
    // call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be used up: "12abc" leaves end on the 'a' and is refused, and so is a
    // number too big for long long.
    return errno == 0 && end && *end == '\0';
}

bool readUnsigned(const std::string& text, std::uint64_t& out) {
    // strtoull takes a minus sign and wraps the result, so "-1" would come back as
    // 18446744073709551615. A leading sign is therefore refused before the conversion.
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
    // strtod also reads "inf" and "nan" without an error; isfinite keeps them out, so the range
    // checks of the callers only see ordinary numbers.
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

// "1280x720", both sides 1..16384 pixels.
bool readSize(const std::string& text, int& width, int& height) {
    // Split at the first 'x': "1280x720" gives "1280" and "720". In "1280x720x2" the second part
    // is "720x2", which readLong refuses, and a missing side is empty text, refused as well.
    std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    if (!readLong(text.substr(0, x), w) || !readLong(text.substr(x + 1), h)) return false;
    // Checked while still long long, so the casts below cannot lose anything. The caller's width
    // and height stay untouched when the size is refused.
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Reads a comma-separated list by switching kinds on in out. Nothing is switched off, so a
// repeated --trace-events adds to the earlier one. On an unknown kind the kinds before it are
// already set, and the caller must go by the false result.
bool readTraceEvents(const std::string& text, TraceEvents& out, std::string& error) {
    std::size_t start = 0;
    // The test is <= so that empty text and a trailing comma still give one more, empty piece:
    // "gui," has size 4, start becomes 4, and the piece "" is refused as an unknown kind.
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
        // This has to leave the loop here: npos + 1 wraps to 0, and the list would be read from
        // its beginning again without end.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// ---------------------------------------------------------------- the option table

enum class Arity { Flag, One, Many };

using Reader = std::function<bool(RunOptions&, const std::string&, std::string&)>;

// One option: how it is written, what it means (the help text and the usage line are made from these),
// and how its value is read.
struct Option {
    // Written with its leading dashes; findOption compares it whole with the argument's text
    // before any '='.
    const char* name;
    const char* value;     // the value's placeholder in usage and help ("" for a flag)
    Arity arity;
    // Rows with the same heading must stand together in the table, because helpText prints a
    // heading each time it changes from one row to the next.
    const char* section;   // the help's heading
    const char* help;      // one line, or several separated by '\n'
    // For a flag it is called with empty text and its result is not looked at.
    Reader read;           // one value (none for a flag); false with the reason
};

// Text the game itself reads (names it matches, keys it stores): UTF-8 only, so that no trace, dump
// or store ever holds bytes JSON cannot carry.
Reader utf8(const char* option, Reader read) {
    // The lambda keeps the option's name as a bare pointer, so the name must outlive the table;
    // the string literals passed in the table do.
    return [option, read](RunOptions& o, const std::string& v, std::string& e) {
        // Runs before the wrapped reader, which therefore sees valid text only and needs no check
        // of its own.
        if (!engine::isValidUtf8(v)) {
            e = std::string(option) + ": '" + engine::excerpt(engine::escapeInvalidUtf8(v)) + "' is not valid UTF-8 text";
            return false;
        }
        return read(o, v, e);
    };
}

// Wraps a plain setter as a Reader that ignores the value and succeeds every time; parseOptions
// counts on that when it drops a flag's result.
Reader flag(std::function<void(RunOptions&)> set) {
    return [set](RunOptions& o, const std::string&, std::string&) { set(o); return true; };
}

// "not 'VALUE'" for a message, the value cut to a readable length.
std::string notValue(const std::string& v) { return "not '" + engine::excerpt(engine::escapeInvalidUtf8(v)) + "'"; }

// An option whose value is a path or a name kept as given (not empty).
Reader text(std::string RunOptions::*field, const char* refusal) {
    // The pointer to member lets one reader serve every path option: each table row names the
    // RunOptions string it fills.
    return [field, refusal](RunOptions& o, const std::string& v, std::string& e) {
        // "--input=" arrives here as empty text. The later checks take an empty path to mean that
        // the option was not given, so it may not be stored.
        if (v.empty()) {
            e = refusal;
            return false;
        }
        o.*field = v;
        return true;
    };
}

// An option whose value is a frame number from 0.
Reader frameNumber(long RunOptions::*field, const char* refusal) {
    return [field, refusal](RunOptions& o, const std::string& v, std::string& e) {
        // Read as long long because long has only 32 bits on some platforms; the range test then
        // decides whether the number fits.
        long long n = 0;
        // The upper limit of half of long's range means that a frame number can still be added to
        // or doubled without overflowing.
        if (!readLong(v, n) || n < 0 || n > LONG_MAX / 2) {
            e = std::string(refusal) + ", " + notValue(v);
            return false;
        }
        o.*field = static_cast<long>(n);
        return true;
    };
}

const char* const kRunning = "Running";
const char* const kScripting = "Scripting and observation (see docs/command-line.md)";
const char* const kDevice = "Device facts";
const char* const kWindow = "Window";
// An empty heading: helpText sets these rows off with a blank line and prints no title.
const char* const kAnswers = "";

// Built on the first call and kept until the program ends, so the pointers findOption hands out
// stay good. The order of the rows is the order of the usage line, the help text and optionNames.
const std::vector<Option>& optionTable() {
    static const std::vector<Option> table = {
        {"--headless", "", Arity::Flag, kRunning, "no window and no sound device; fixed time step; scripted input",
         flag([](RunOptions& o) { o.headless = true; })},
        {"--scene", "NAME", Arity::One, kRunning, "start in data/scenes/NAME.json (default: the first scene of build.json)",
         [](RunOptions& o, const std::string& v, std::string& e) {
             std::string why;
             // The name later becomes part of a file path in checkEnvironment, so its form is
             // settled here; whether the scene exists is asked there.
             if (!engine::checkDataName(v, engine::NameForm::Plain, "scene", why)) {
                 e = "--scene takes a scene name from data/scenes (no folders): " + why;
                 return false;
             }
             o.scene = v;
             return true;
         }},
        {"--frames", "N", Arity::One, kRunning, "stop after N frames (headless default: when the game quits, at most 36000)",
         frameNumber(&RunOptions::frames, "--frames takes a whole number of frames from 0")},
        {"--dt", "S", Arity::One, kRunning, "frame step in seconds (headless default 1/60; in a window, instead of the real time)",
         [](RunOptions& o, const std::string& v, std::string& e) {
             double dt = 0;
             // The value must be a decimal number: "1/60" is refused because strtod stops at the
             // slash. Zero is refused too, as it would give frames that take no time.
             if (!readFloat(v, dt) || dt <= 0 || dt > 10) {
                 e = "--dt takes the frame step in seconds, above 0 and at most 10 (e.g. 0.0166667), " + notValue(v);
                 return false;
             }
             o.dt = static_cast<float>(dt);
             // Records that a step was asked for, which the number in dt alone cannot tell.
             o.fixedStep = true;
             return true;
         }},
        {"--seed", "N", Arity::One, kRunning, "the random generator's seed (default 1)",
         [](RunOptions& o, const std::string& v, std::string& e) {
             // The seed is written straight into the options, so it may have changed even when the
             // text is refused; the error then ends the parsing.
             if (!readUnsigned(v, o.seed)) {
                 e = "--seed takes a whole number from 0, " + notValue(v);
                 return false;
             }
             return true;
         }},
        {"--data", "DIR", Arity::One, kRunning, "scenes, templates and settings data from DIR (default: the installed data/)",
         text(&RunOptions::dataDir, "--data takes a folder")},
        {"--prefs", "PATH", Arity::One, kRunning, "the settings file (default $XDG_DATA_HOME/kestrava/prefs.db; :memory: for none)",
         text(&RunOptions::prefsPath, "--prefs takes a file path (or :memory:)")},
        {"--quiet", "", Arity::Flag, kRunning, "do not echo the debug log on standard error", flag([](RunOptions& o) { o.quiet = true; })},

        {"--input", "FILE", Arity::One, kScripting, "play an input script (JSON Lines); in a window, on top of its own input",
         text(&RunOptions::inputPath, "--input takes a file")},
        {"--autopilot", "SKILL", Arity::One, kScripting, "a scripted pilot flies the jet in a headless run: novice or skilled",
         [](RunOptions& o, const std::string& v, std::string& e) {
             // These are the names Autopilot::parseSkill knows. A skill added there must be added
             // here, in the message and in the help as well.
             if (v != "novice" && v != "skilled") {
                 e = "--autopilot takes novice or skilled, " + notValue(v);
                 return false;
             }
             o.autopilot = v;
             return true;
         }},
        {"--random-play", "SEED", Arity::One, kScripting,
         "play seeded random input into a headless run: keys, mouse, touches, gamepad, taps on\n"
         "buttons, messages; a NaN in a transform stops it (exit 1)",
         [](RunOptions& o, const std::string& v, std::string& e) {
             if (!readUnsigned(v, o.randomPlaySeed)) {
                 e = "--random-play takes a seed, a whole number from 0, " + notValue(v);
                 return false;
             }
             // Any seed is valid, 0 included, so a separate flag has to say that random play was
             // asked for.
             o.randomPlay = true;
             return true;
         }},
        {"--record-input", "FILE", Arity::One, kScripting, "write the lines random play played, as a script for --input",
         text(&RunOptions::recordPath, "--record-input takes a file")},
        {"--trace", "FILE", Arity::One, kScripting, "write the trace (JSON Lines): a line per frame, plus log and scene-load events",
         text(&RunOptions::tracePath, "--trace takes a file")},
        {"--trace-events", "KINDS", Arity::One, kScripting, "also trace contacts, prefs, sound, gui, sdk, layout (comma-separated, or all)",
         [](RunOptions& o, const std::string& v, std::string& e) { return readTraceEvents(v, o.traceEvents, e); }},
        {"--watch", "SPEC...", Arity::Many, kScripting,
         "values for every frame line: Player.FighterController.speed, *.Camera.fieldOfView,\n"
         "**.BulletScript.gameObject.id, Time.timeScale, Class::field, #Component, #tag:NAME",
         utf8("--watch", [](RunOptions& o, const std::string& v, std::string& e) {
             // Parsed only to find mistakes before the game starts. The result is dropped and the
             // text itself is stored.
             WatchPath path;
             if (!WatchPath::parse(v, path, e)) {
                 e = "--watch " + e;
                 return false;
             }
             o.watches.push_back(v);
             return true;
         })},
        {"--set", "SPEC=VALUE...", Arity::Many, kScripting, "set a field on matching objects of every scene and copy as they load (VALUE is JSON)",
         utf8("--set", [](RunOptions& o, const std::string& v, std::string& e) {
             // A throwaway set that tries out this one value: a malformed one ends as a
             // command-line error, before any scene is loaded. The text is what gets stored.
             Overrides check;
             if (!check.add(v, e)) return false;
             o.overrides.push_back(v);
             return true;
         })},
        {"--set-pref", "KEY=VALUE...", Arity::Many, kScripting, "store settings before the first scene wakes",
         utf8("--set-pref", [](RunOptions& o, const std::string& v, std::string& e) {
             std::size_t eq = v.find('=');
             long long value = 0;
             // The npos test must come first: npos + 1 wraps to 0, and a bare "5" would be read as
             // a value. With "a=b=3" the key is "a" and the value "b=3" is refused, as is
             // 2147483648, one above the largest 32-bit integer.
             if (eq == std::string::npos || eq == 0 || !readLong(v.substr(eq + 1), value) || value < INT_MIN || value > INT_MAX) {
                 e = "--set-pref takes KEY=VALUE with a whole-number value (settings are 32-bit integers), " + notValue(v);
                 return false;
             }
             // Pairs are kept in the order given, and a key given twice stays in the list twice.
             o.prefSets.emplace_back(v.substr(0, eq), static_cast<int>(value));
             return true;
         })},
        {"--dump-prefs", "", Arity::Flag, kScripting, "print every stored setting as one JSON object at exit",
         flag([](RunOptions& o) { o.dumpPrefs = true; })},

        {"--platform", "NAME", Arity::One, kDevice, "linux windows osx webgl editor android ios wp8 blackberry tizen",
         [](RunOptions& o, const std::string& v, std::string& e) {
             engine::RuntimePlatform p;
             // The parsed platform is used only for this check; the options keep the name. The
             // lists in the help and in the message are written by hand and must follow
             // parsePlatform.
             if (!engine::Device::parsePlatform(v, p)) {
                 e = "--platform: unknown platform '" + engine::excerpt(engine::escapeInvalidUtf8(v)) +
                     "' (linux, windows, osx, webgl, editor, android, ios, wp8, blackberry, tizen)";
                 return false;
             }
             o.platform = v;
             return true;
         }},
        {"--device-model", "TEXT", Arity::One, kDevice, "the device model the game sees",
         utf8("--device-model", [](RunOptions& o, const std::string& v, std::string&) {
             // Empty text is accepted as a model, so this flag is what separates "given as empty"
             // from "not given".
             o.hasDeviceModel = true;
             o.deviceModel = v;
             return true;
         })},
        {"--screen", "WxH", Arity::One, kDevice, "the screen size the game sees (headless default 1280x720)",
         [](RunOptions& o, const std::string& v, std::string& e) {
             if (!readSize(v, o.screenWidth, o.screenHeight)) {
                 e = "--screen takes WIDTHxHEIGHT in pixels (e.g. 1280x720), " + notValue(v);
                 return false;
             }
             return true;
         }},
        {"--joystick", "NAME...", Arity::Many, kDevice, "joystick names the game sees",
         utf8("--joystick", [](RunOptions& o, const std::string& v, std::string& e) {
             if (v.empty()) { e = "--joystick takes a joystick name"; return false; }
             // One entry per value: "--joystick A B" calls this reader twice. A name with spaces
             // must reach the program as a single argument.
             o.joysticks.push_back(v);
             return true;
         })},
        {"--release", "", Arity::Flag, kDevice, "a release build (not a development build)", flag([](RunOptions& o) { o.release = true; })},
        {"--ads", "MODE", Arity::One, kDevice, "the ad stand-in's network: online, offline or nofill",
         [](RunOptions& o, const std::string& v, std::string& e) {
             if (v != "online" && v != "offline" && v != "nofill") {
                 e = "--ads takes online, offline or nofill, " + notValue(v);
                 return false;
             }
             o.ads = v;
             return true;
         }},

        {"--window", "WxH", Arity::One, kWindow, "window size (default 1280x720)",
         [](RunOptions& o, const std::string& v, std::string& e) {
             if (!readSize(v, o.windowWidth, o.windowHeight)) {
                 e = "--window takes WIDTHxHEIGHT (e.g. 1280x720), " + notValue(v);
                 return false;
             }
             return true;
         }},
        {"--vsync", "on|off", Arity::One, kWindow, "wait for the display (default on)",
         [](RunOptions& o, const std::string& v, std::string& e) {
             if (v != "on" && v != "off") {
                 e = "--vsync takes on or off, " + notValue(v);
                 return false;
             }
             o.vsync = v == "on";
             return true;
         }},
        {"--screenshot", "FILE", Arity::One, kWindow, "write a PNG of one frame",
         text(&RunOptions::screenshotPath, "--screenshot takes a PNG file")},
        {"--screenshot-frame", "N", Arity::One, kWindow, "which frame (default: the last of --frames, else the first)",
         frameNumber(&RunOptions::screenshotFrame, "--screenshot-frame takes a frame number from 0")},
        {"--stats", "", Arity::Flag, kWindow, "print timings at exit as one JSON line", flag([](RunOptions& o) { o.stats = true; })},

        {"--version", "", Arity::Flag, kAnswers, "print the version", flag([](RunOptions& o) { o.showVersion = true; })},
        {"--help", "", Arity::Flag, kAnswers, "this text", flag([](RunOptions& o) { o.showHelp = true; })},
    };
    return table;
}

// Only the full name matches: "--head" does not stand for "--headless". The result is null for an
// unknown name.
const Option* findOption(const std::string& name) {
    for (const Option& o : optionTable())
        if (name == o.name) return &o;
    return nullptr;
}

// ---------------------------------------------------------------- checks across options

bool checkTogether(const RunOptions& o, std::string& error) {
    // These checks run after the last argument has been read, so the order of the options does not
    // matter: --autopilot may come before --headless. The first broken rule is the one reported.
    if (!o.autopilot.empty() && !o.headless) {
        error = "--autopilot flies headless runs; add --headless";
        return false;
    }
    if (o.randomPlay && !o.headless) {
        error = "--random-play plays into a headless run; add --headless";
        return false;
    }
    // Random play shares the input with nobody, while --input and --autopilot may be combined, the
    // pilot setting its keys over the script's. If all three are given, the message names --input.
    if (o.randomPlay && (!o.inputPath.empty() || !o.autopilot.empty())) {
        error = std::string("--random-play and ") + (o.inputPath.empty() ? "--autopilot" : "--input") + " both give the run its input; choose one";
        return false;
    }
    if (!o.recordPath.empty() && !o.randomPlay) {
        error = "--record-input records what --random-play plays; add --random-play SEED";
        return false;
    }
    if (!o.screenshotPath.empty() && o.headless) {
        error = "--screenshot needs a window (leave out --headless; on a machine without a display run under xvfb-run)";
        return false;
    }
    // Relies on a negative number meaning "not given"; the reader accepts none, so a frame from
    // the command line is 0 or more.
    if (o.screenshotFrame >= 0 && o.screenshotPath.empty()) {
        error = "--screenshot-frame goes with --screenshot FILE";
        return false;
    }
    // Frames count from 0, so --frames 100 runs frames 0 to 99 and --screenshot-frame 100 is
    // refused. With --frames 0 no frame fits.
    if (o.screenshotFrame >= 0 && o.frames >= 0 && o.screenshotFrame >= o.frames) {
        error = "--screenshot-frame " + std::to_string(o.screenshotFrame) + " is past the last frame of --frames " + std::to_string(o.frames) +
                " (frames count from 0)";
        return false;
    }
    return true;
}

}  // namespace

// Walks the arguments once, from left to right, and stops at the first mistake. The options come
// back either way, only partly filled after a mistake, so the caller must look at error before
// using them.
RunOptions parseOptions(const std::vector<std::string>& args, std::string& error) {
    RunOptions o;
    // A non-empty error is the sole sign of failure, so text left from an earlier call would make
    // a good command line look bad.
    error.clear();
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string inlineValue;
        bool hasInline = false;
        if (arg == "-h") arg = "--help";
        if (arg.rfind("--", 0) == 0) {
            std::size_t eq = arg.find('=');
            // Only the first '=' separates: "--set=A.b=3" becomes the name "--set" and the value
            // "A.b=3". The value is copied out before arg is cut down to the name.
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                hasInline = true;
                arg = arg.substr(0, eq);
            }
        } else {
            error = "unexpected argument '" + engine::excerpt(engine::escapeInvalidUtf8(arg)) + "' (options start with --)";
            return o;
        }
        const Option* found = findOption(arg);
        if (!found) {
            error = "unknown option '" + engine::excerpt(engine::escapeInvalidUtf8(arg)) + "'";
            return o;
        }
        const Option& opt = *found;
        if (opt.arity == Arity::Flag) {
            if (hasInline) {
                error = arg + " takes no value";
                return o;
            }
            opt.read(o, "", error);
            continue;
        }
        // A value after '=' is the only one taken, even for a repeatable option: in "--watch=A B"
        // the B is then refused as an unexpected argument. This form also lets a value begin with
        // two dashes, which the separate form takes for the next option.
        if (hasInline) {
            if (!opt.read(o, inlineValue, error)) return o;
            continue;
        }
        // Only two dashes mark the next option, so the -1 of "--seed -1" still goes to the reader,
        // which refuses it with its own message.
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
            error = arg + " needs a value";
            return o;
        }
        // Moves i onto the value, so the outer loop carries on after it. In "--watch A B --quiet"
        // this line reads A, the loop below reads B, and --quiet is the next argument looked at.
        if (!opt.read(o, args[++i], error)) return o;
        // "--watch A B C": a repeatable option takes every value up to the next option.
        if (opt.arity == Arity::Many)
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
                if (!opt.read(o, args[++i], error)) return o;
    }
    if (!checkTogether(o, error)) return o;
    return o;
}

// The checks that need the disk, apart from parseOptions so that help and version can be answered
// without a data folder. Returns the complaint, or empty text when there is none.
std::string checkEnvironment(const RunOptions& o) {
    namespace fs = std::filesystem;
    // With an error code passed in, the file tests answer false on a failure instead of throwing,
    // and the user gets the ordinary message.
    std::error_code ec;
    if (!fs::is_directory(o.dataDir, ec)) return "--data: no data folder at " + o.dataDir;
    // Comes after the data folder's own check, so a wrong --data is reported as that and not as a
    // missing scene. For NAME the file is scenes/NAME.json under the folder.
    if (!o.scene.empty() && !fs::is_regular_file(fs::path(o.dataDir) / "scenes" / (o.scene + ".json"), ec))
        return "--scene: no scene named '" + o.scene + "' in " + (fs::path(o.dataDir) / "scenes").string();
    // Opens the script just to see that it can be read; the temporary stream closes again at once.
    // What the script says is not looked at here.
    if (!o.inputPath.empty() && !std::ifstream(o.inputPath)) return "--input: cannot read " + o.inputPath;
    return "";
}

// ---------------------------------------------------------------- texts

std::string versionText() { return std::string("kestrava ") + KESTRAVA_VERSION; }

std::string usageLine() {
    std::string line = "usage: kestrava";
    // The placeholder is left out when empty: a flag gives " [--headless]", an option with a value
    // " [--seed N]".
    for (const Option& o : optionTable()) line += std::string(" [") + o.name + (*o.value ? std::string(" ") + o.value : "") + "]";
    return line;
}

std::string helpText() {
    constexpr std::size_t kHelpColumn = 26;
    std::string text = versionText() + " - arcade air combat\n\n" + usageLine() +
                       "\n\nWithout --headless the game opens a window at the first scene of data/build.json.\n";
    const char* section = nullptr;
    for (const Option& o : optionTable()) {
        // Compares the text of the headings, not their addresses. The null start makes the first
        // row print its heading.
        if (!section || std::string(section) != o.section) {
            section = o.section;
            text += std::string("\n") + (*section ? std::string(section) + "\n" : "");
        }
        std::string head = std::string("  ") + o.name + (*o.value ? std::string(" ") + o.value : "");
        // Pads to the help column: "  --seed N" has 10 characters and gets 16 spaces. The size
        // test comes before the subtraction because these numbers are unsigned and would wrap to a
        // huge count; a head of 26 or more gets one space.
        head += std::string(head.size() < kHelpColumn ? kHelpColumn - head.size() : 1, ' ');
        std::string help = o.help;
        // Prints each line of a longer help but the last. The option's name stands before the
        // first one only; head is then swapped for blanks, so the following lines start in the
        // same column.
        for (std::size_t nl; (nl = help.find('\n')) != std::string::npos;) {
            text += head + help.substr(0, nl) + "\n";
            head = std::string(kHelpColumn, ' ');
            help = help.substr(nl + 1);
        }
        // The last line, or the only one when the help has no line break.
        text += head + help + "\n";
    }
    return text +
           "\nExit codes: 0 ok, 1 no window or another run-time failure, 2 bad command line, input script or\n"
           "override, 3 bad scene or template data.\n";
}

std::vector<std::string> optionNames() {
    std::vector<std::string> names;
    for (const Option& o : optionTable()) names.push_back(o.name);
    return names;
}

// ---------------------------------------------------------------- main

int runCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    // Starts at 1 because argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    std::string error;
    RunOptions options = parseOptions(args, error);
    // Mistakes come before everything else: "--help --bogus" prints the error and the usage line,
    // not the help.
    if (!error.empty()) {
        std::cerr << "kestrava: " << error << "\n" << usageLine() << "\n";
        return kExitUsage;
    }
    // Answered before the environment is checked, so help and version work with no data folder in
    // place. With both options given, help wins.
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
