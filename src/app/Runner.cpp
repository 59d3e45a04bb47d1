// A run of the game: setting up the world from the options, the trace's hooks, the frame loop.
//
// Sections: opening · hooks and events · the first scene · frames · the end
#include "app/Runner.h"

#include <fstream>
#include <iostream>

#include "app/Autopilot.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/mediation/MediationAgent.h"
#include "engine/platform/Device.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/ScreenLayout.h"

namespace kestrava {
namespace {

using Clock = std::chrono::steady_clock;
using engine::Json;

Json who(engine::GameObject& o) { return Json{{"name", o.name}, {"tag", o.tag}, {"id", o.instanceId()}}; }

}  // namespace

// ---------------------------------------------------------------- opening

Runner::Runner(RunOptions options) : options_(std::move(options)), out_(&std::cout), err_(&std::cerr) {}

Runner::~Runner() {
    // A run left unfinished (an in-process caller stopped early): release everything, print nothing.
    if (logListener_) engine::log::removeListener(logListener_);
    if (opened_ && !finished_) engine::log::setEcho(true);
    trace_.close();
    world_.reset();
}

void Runner::setStreams(std::ostream& out, std::ostream& err) {
    out_ = &out;
    err_ = &err;
}

int Runner::fail(int code, const std::string& message) {
    // One line per error; each is bounded like a log line, whatever outside text it quotes.
    for (std::size_t start = 0; start <= message.size();) {
        std::size_t end = message.find('\n', start);
        if (end == std::string::npos) end = message.size();
        *err_ << engine::excerpt(message.substr(start, end - start), engine::log::kMaxLineBytes) << "\n";
        start = end + 1;
    }
    if (code == kExitUsage && message.rfind("kestrava: ", 0) == 0) *err_ << usageLine() << "\n";
    return code;
}

int Runner::open() {
    if (opened_) return kExitOk;
    opened_ = true;
    std::string error = checkEnvironment(options_);
    if (!error.empty()) return fail(kExitUsage, "kestrava: " + error);

    for (const std::string& watchText : options_.watches) {
        WatchPath path;
        if (!WatchPath::parse(watchText, path, error)) return fail(kExitUsage, "kestrava: --watch " + error);
        watches_.push_back(std::move(path));
    }
    for (const std::string& item : options_.overrides)
        if (!overrides_.add(item, error)) return fail(kExitUsage, "kestrava: " + error);
    bool hasScript = options_.hasInputText || !options_.inputPath.empty();
    if (options_.hasInputText ? !script_.parse(options_.inputText, options_.inputLabel, error)
                              : !options_.inputPath.empty() && !script_.load(options_.inputPath, error))
        return fail(kExitUsage, error);
    if (!options_.tracePath.empty() && !trace_.open(options_.tracePath, error)) return fail(kExitUsage, "kestrava: " + error);
    trace_.keepLines(options_.keepTrace);

    engine::log::setEcho(!options_.quiet);
    logListener_ = engine::log::addListener([this](engine::log::Level level, const std::string& text) {
        const char* prefix = level == engine::log::Level::Error ? "error: " : level == engine::log::Level::Warning ? "warning: " : "";
        event(Json{{"log", prefix + text}});
    });

    engine::WorldOptions wo;
    wo.dataDir = options_.dataDir;
    wo.prefsPath = ":memory:";   // the real store opens once the first scene has loaded cleanly
    wo.seed = options_.seed;
    wo.headless = options_.headless;
    try {
        world_ = std::make_unique<engine::World>(wo);
    } catch (const engine::DataError& e) {
        return fail(kExitData, e.what());
    }

    engine::Device& device = world_->device();
    if (!options_.platform.empty()) engine::Device::parsePlatform(options_.platform, device.platform);
    if (options_.hasDeviceModel) device.deviceModel = options_.deviceModel;
    if (options_.screenWidth > 0) {
        device.screenWidth = options_.screenWidth;
        device.screenHeight = options_.screenHeight;
        device.screenFromCommandLine = true;
    }
    if (!options_.joysticks.empty()) {
        device.joystickNames = options_.joysticks;
        device.joysticksFromCommandLine = true;
    }
    device.developmentBuild = !options_.release;
    if (!options_.ads.empty()) {
        engine::AdMode mode = engine::AdMode::Online;
        engine::MediationAgent::parseMode(options_.ads, mode);
        world_->mediation().setMode(mode);
    }

    installHooks();
    std::unique_ptr<engine::InputSource> source;
    if (hasScript) {
        auto script = std::make_unique<ScriptedInput>(std::move(script_), *world_, [this](const Json& line) { trace_.write(line); });
        input_ = script.get();
        // In a window the script plays on top of the window's own input source.
        if (options_.headless) source = std::move(script);
        else world_->setScriptedInput(std::move(script));
    }
    if (!options_.autopilot.empty()) {
        Autopilot::Skill skill = Autopilot::Skill::novice;
        Autopilot::parseSkill(options_.autopilot, skill);
        if (device.isMobilePlatform())
            return fail(kExitUsage, "kestrava: --autopilot flies with the keyboard; it needs a desktop --platform, not " + options_.platform);
        source = std::make_unique<Autopilot>(skill, *world_, std::move(source));
    }
    if (options_.randomPlay && options_.headless) {
        if (!options_.recordPath.empty()) {
            record_ = std::make_unique<std::ofstream>(options_.recordPath, std::ios::binary);
            if (!*record_) return fail(kExitUsage, "kestrava: --record-input: cannot write " + options_.recordPath);
        }
        auto random = std::make_unique<RandomPlay>(options_.randomPlaySeed, *world_, [this](const Json& line) { trace_.write(line); },
                                                   record_.get());
        randomPlay_ = random.get();
        source = std::move(random);
    }
    if (source) world_->setInputSource(std::move(source));
    return kExitOk;
}

// ---------------------------------------------------------------- hooks and events

void Runner::event(Json line) {
    if (!trace_.active()) return;
    long frame = world_ ? world_->time().frameCount : 0;
    Json out{{"frame", frame}};
    for (auto it = line.begin(); it != line.end(); ++it) out[it.key()] = std::move(it.value());
    trace_.write(std::move(out));
}

void Runner::installHooks() {
    engine::WorldHooks& hooks = world_->hooks;
    const TraceEvents& kinds = options_.traceEvents;
    hooks.sceneLoaded = [this](const std::string& scene) { event(Json{{"load", scene}}); };
    hooks.beforeAwake = [this](const std::vector<engine::GameObject*>& created, bool fromScene) { beforeAwake(created, fromScene); };
    if (kinds.contacts)
        hooks.contact = [this](const std::string& kind, engine::GameObject& a, engine::GameObject& b) {
            event(Json{{"contact", kind}, {"a", who(a)}, {"b", who(b)}});
        };
    if (kinds.sound)
        hooks.soundStarted = [this](engine::AudioSource& s) {
            event(Json{{"sound", s.clip ? Json(s.clip.name) : Json()}, {"object", who(s.gameObject())}});
        };
    if (kinds.gui) hooks.gui = [this](const Json& element) { event(Json{{"gui", element}}); };
    if (kinds.sdk) hooks.sdk = [this](const Json& e) { event(Json{{"sdk", e}}); };
}

void Runner::openPrefs() {
    prefsOpen_ = true;
    std::string path = options_.prefsPath.empty() ? engine::Prefs::defaultPath() : options_.prefsPath;
    auto prefs = std::make_unique<engine::Prefs>(path);
    if (!prefs->movedAsideTo().empty() && options_.quiet)
        *err_ << "kestrava: " << path << " was not a settings store; moved it aside to " << prefs->movedAsideTo()
              << " and started with empty settings\n";
    if (options_.traceEvents.prefs)
        prefs->onWrite = [this](const engine::Prefs::Write& w) {
            Json line{{"pref", w.key}, {"value", w.value}, {"onDisk", w.onDisk}};
            if (w.late) line["late"] = true;
            event(std::move(line));
        };
    for (const auto& [key, value] : options_.prefSets) prefs->setInt(key, value);
    world_->setPrefs(std::move(prefs));
}

void Runner::beforeAwake(const std::vector<engine::GameObject*>& created, bool fromScene) {
    if (!fromScene && input_ && !input_->spawnName().empty() && !created.empty()) created.front()->name = input_->spawnName();
    // Overrides first: one that does not fit its field stops the run before the store is opened.
    overrides_.apply(*world_, created, fromScene);
    if (!prefsOpen_) openPrefs();
}

// ---------------------------------------------------------------- the first scene

int Runner::loadFirstScene() {
    return loadFirstScene([this] { return buildFirstScene(); });
}

std::vector<engine::GameObject*> Runner::buildFirstScene() {
    std::string scene = options_.scene;
    if (scene.empty()) {
        const auto& scenes = world_->buildScenes();
        if (scenes.empty()) throw engine::DataError("build.json: /scenes: lists no scene to start with");
        scene = scenes.front();
    }
    return world_->buildScene(scene);
}

int Runner::loadFirstScene(const std::function<std::vector<engine::GameObject*>()>& built) {
    try {
        world_->wakeScene(built());
    } catch (const OverrideError& e) {
        return fail(kExitUsage, std::string("kestrava: ") + e.what());
    } catch (const engine::DataError& e) {
        return fail(kExitData, e.what());
    }
    return kExitOk;
}

// ---------------------------------------------------------------- frames

int Runner::stepFrame(float dt) {
    long frame = world_->time().frameCount;
    // Frame times are kept only when asked for (--stats), and then in fixed space.
    if (options_.stats) stats_.frameStarted(Clock::now());
    try {
        world_->step(dt);
    } catch (const ScriptError& e) {
        return fail(kExitUsage, e.what());
    } catch (const OverrideError& e) {
        return fail(kExitUsage, std::string("kestrava: ") + e.what());
    } catch (const engine::DataError& e) {
        return fail(kExitData, e.what());
    } catch (const std::exception& e) {
        return fail(kExitFailure, "kestrava: frame " + std::to_string(frame) + ": " + e.what());
    }
    if (options_.stats) stats_.frameEnded(Clock::now());
    ++framesRun_;
    writeFrameLine(frame);
    return kExitOk;
}

// The screen's elements, written as an event of the frame whenever they changed since the last
// layout written (the first frame always writes one).
void Runner::writeLayout(long frame) {
    Json layout = engine::screenLayoutJson(engine::screenLayout(*world_));
    if (layout == lastLayout_) return;
    lastLayout_ = layout;
    trace_.write(Json{{"frame", frame}, {"layout", std::move(layout)}});
}

void Runner::writeFrameLine(long frame) {
    if (!trace_.active()) return;
    if (options_.traceEvents.layout) writeLayout(frame);
    Json watch = Json::object();
    for (const WatchPath& w : watches_) watch[w.text()] = w.read(*world_);
    trace_.write(Json{{"frame", frame}, {"time", world_->time().time}, {"scene", world_->sceneName()}, {"watch", std::move(watch)}});
    // A bug report keeps every finished frame even if the game goes down in the next one.
    trace_.flush();
}

bool Runner::done() const {
    if (!world_) return true;
    if (world_->quitRequested()) return true;
    if (options_.frames >= 0) return framesRun_ >= options_.frames;
    return options_.headless && framesRun_ >= kHeadlessFrameCap;
}

int Runner::run() {
    int code = open();
    if (code == kExitOk) code = loadFirstScene();
    while (code == kExitOk && !done()) code = stepFrame(options_.dt);
    return finish(code);
}

// ---------------------------------------------------------------- the end

int Runner::finish(int code) {
    if (finished_ || !opened_) return code;
    finished_ = true;
    // Quitting is the last moment for settings changes kept in memory; what is lost is logged, and so traced.
    if (world_ && prefsOpen_) world_->prefs().finish();
    if (logListener_) engine::log::removeListener(logListener_);
    logListener_ = 0;
    engine::log::setEcho(true);

    // Random play's figures, however the run ended (the soak reads them).
    if (randomPlay_) *err_ << "kestrava: " << randomPlay_->summary() << "\n";
    if (code == kExitOk && world_) {
        if (options_.frames < 0 && options_.headless && framesRun_ >= kHeadlessFrameCap && !world_->quitRequested())
            *err_ << "kestrava: stopped after " << kHeadlessFrameCap << " frames (the headless cap; --frames N sets the length)\n";
        for (const std::string& item : overrides_.unmatched()) *err_ << "kestrava: --set '" << item << "' matched nothing in this run\n";
        if (options_.dumpPrefs && prefsOpen_) {
            Json all = Json::object();
            // A key that is not UTF-8 (left by an older build) is shown escaped rather than stopping the dump.
            for (const auto& [key, value] : world_->prefs().all()) all[engine::escapeInvalidUtf8(key)] = value;
            *out_ << all.dump() << "\n";
        }
        if (options_.stats) *out_ << stats_.summary().dump() << "\n";
    }
    trace_.flush();
    trace_.close();
    world_.reset();
    randomPlay_ = nullptr;
    record_.reset();
    out_->flush();
    return code;
}

}  // namespace kestrava
