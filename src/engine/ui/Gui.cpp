// The GUI facade for onGUI and the skin loader (data/skins/*.json).
#include "engine/ui/Gui.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/ui/RecordingGuiBackend.h"

namespace engine {
namespace {

bool readColour(const Json& j, Vec4& out) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    float c[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        c[i] = j[i].get<float>();
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

bool readSkin(const Json& j, const std::string& where, GuiSkin& out, std::string& error) {
    if (!j.is_object()) {
        error = where + ": expected an object of skin settings";
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        std::string at = where + "/" + jsonPointerEscape(key);
        Vec4* colour = key == "textColor"          ? &out.textColor
                       : key == "buttonColor"      ? &out.buttonColor
                       : key == "buttonHoverColor" ? &out.buttonHoverColor
                       : key == "scrollBackground" ? &out.scrollBackground
                                                   : nullptr;
        if (colour) {
            if (!readColour(value, *colour)) {
                error = at + ": expected a colour [r, g, b] or [r, g, b, a]";
                return false;
            }
        } else if (key == "fontSize") {
            if (!value.is_number() || value.get<float>() <= 0) {
                error = at + ": expected a font size above 0 (pixels)";
                return false;
            }
            out.fontSize = value.get<float>();
        } else {
            error = at + ": unknown key (fontSize, textColor, buttonColor, buttonHoverColor, scrollBackground)";
            return false;
        }
    }
    return true;
}

[[maybe_unused]] const bool kSkinLoaderRegistered = [] {
    Assets::registerLoader<GuiSkin>([](Assets& assets, const std::string& name, std::string& error) -> std::unique_ptr<GuiSkin> {
        namespace fs = std::filesystem;
        fs::path dir = fs::path(assets.dataDir()) / "skins";
        std::vector<fs::path> files;
        std::error_code ec;
        if (fs::is_directory(dir, ec))
            for (const auto& entry : fs::directory_iterator(dir, ec))
                if (entry.path().extension() == ".json") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        std::unique_ptr<GuiSkin> found;
        std::string foundIn;
        for (const fs::path& path : files) {
            std::string label = "skins/" + path.filename().string();
            Json file;
            try {
                file = SceneLoader::readJsonFile(path.string(), label);   // the engine's one reader, with its limits
            } catch (const DataError& e) {
                error = e.what();
                return nullptr;
            }
            if (!file.is_object()) {
                error = label + ": expected {\"SkinName\": {...}, ...}";
                return nullptr;
            }
            if (!file.contains(name)) continue;
            if (found) {
                error = "skin '" + name + "' is defined twice: in " + foundIn + " and in " + label;
                return nullptr;
            }
            found = std::make_unique<GuiSkin>();
            found->name = name;
            if (!readSkin(file[name], label + ": /" + name, *found, error)) return nullptr;
            foundIn = label;
        }
        if (!found) error = "no skin named '" + excerpt(name) + "' in " + dir.string() + "/*.json";
        return found;
    });
    return true;
}();

}  // namespace

Gui::Gui(World& world) : world_(world), backend_(std::make_unique<RecordingGuiBackend>()) {}
Gui::~Gui() = default;
void Gui::setBackend(std::unique_ptr<GuiBackend> b) { backend_ = b ? std::move(b) : std::make_unique<RecordingGuiBackend>(); }

void Gui::setSkin(const GuiSkin* s) { World::current().gui().backend().setSkin(s); }
void Gui::drawTexture(const Rect& r, Texture* t, ScaleMode m, bool a) { World::current().gui().backend().drawTexture(r, t, m, a); }
bool Gui::button(const Rect& r, const std::string& t) { return World::current().gui().backend().button(r, t); }
void Gui::label(const Rect& r, const std::string& t) { World::current().gui().backend().label(r, t); }
Vec2 Gui::beginScrollView(const Rect& p, Vec2 s, const Rect& v) { return World::current().gui().backend().beginScrollView(p, s, v); }
void Gui::endScrollView() { World::current().gui().backend().endScrollView(); }

}  // namespace engine
