// The loaders of the render assets, registered at start-up:
//   mesh      <assetDir>/models/NAME.obj, else a built-in shape (cube, quad, sphere)
//   material  by name from every data/materials/*.json (read once per world as the "all" library)
//   texture   <assetDir>/textures/NAME.png, else <dataDir>/textures/NAME.png
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <stb_image.h>

#include "engine/core/Assets.h"
#include "engine/core/DataName.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Asset names become file names: the engine's one check keeps data from pointing outside the folders.
bool plainName(const std::string& name, std::string& error, const char* kind) {
    return checkDataName(name, NameForm::WithFolders, kind, error);
}

bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

// ---------------------------------------------------------------- meshes

std::unique_ptr<Mesh> loadMesh(Assets& assets, const std::string& name, std::string& error) {
    if (!plainName(name, error, "mesh")) return nullptr;
    fs::path path = fs::path(assets.assetDir()) / "models" / (name + ".obj");
    std::string text;
    if (fs::exists(path)) {
        if (!readFile(path, text)) {
            error = "mesh '" + name + "': cannot read " + path.string();
            return nullptr;
        }
        auto mesh = std::make_unique<Mesh>();
        mesh->name = name;
        if (!Mesh::parseObj(text, path.string(), *mesh, error)) return nullptr;
        return mesh;
    }
    if (auto builtin = Mesh::makeBuiltin(name)) return builtin;
    error = "unknown mesh '" + name + "' (no file " + path.string() + ")";
    return nullptr;
}

// ---------------------------------------------------------------- textures

std::unique_ptr<Texture> loadTexture(Assets& assets, const std::string& name, std::string& error) {
    if (!plainName(name, error, "texture")) return nullptr;
    const fs::path candidates[] = {fs::path(assets.assetDir()) / "textures" / (name + ".png"),
                                   fs::path(assets.dataDir()) / "textures" / (name + ".png")};
    for (const fs::path& path : candidates) {
        if (!fs::exists(path)) continue;
        std::string bytes;
        if (!readFile(path, bytes)) {
            error = "texture '" + name + "': cannot read " + path.string();
            return nullptr;
        }
        int w = 0, h = 0, channels = 0;
        stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                                &w, &h, &channels, 4);
        if (!pixels) {
            error = path.string() + ": not a readable PNG (" + stbi_failure_reason() + ")";
            return nullptr;
        }
        auto tex = std::make_unique<Texture>();
        tex->name = name;
        tex->width = w;
        tex->height = h;
        tex->rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
        stbi_image_free(pixels);
        return tex;
    }
    error = "unknown texture '" + name + "' (no file " + candidates[0].string() + " or " + candidates[1].string() + ")";
    return nullptr;
}

// ---------------------------------------------------------------- materials

bool readColor(const Json& j, int minCount, int maxCount, float* out, std::string& why) {
    if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > maxCount) {
        why = "expected a list of " + std::to_string(minCount) + (minCount == maxCount ? "" : " or " + std::to_string(maxCount)) +
              " numbers";
        return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number() || !std::isfinite(j[i].get<double>())) {
            why = "expected a list of numbers, item " + std::to_string(i) + " is not a number";
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

void readMaterial(const std::string& file, const std::string& name, const Json& j, MaterialLibrary::Entry& entry,
                  std::vector<std::string>& errors) {
    const std::string where = file + ": /" + jsonPointerEscape(name);
    if (!j.is_object()) {
        errors.push_back(where + ": expected a material object {\"color\": [r, g, b, a], ...}");
        return;
    }
    Material& m = entry.material;
    m.name = name;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        std::string why;
        bool ok = true;
        auto flag = [&](bool& out) {
            if (v.is_boolean()) out = v.get<bool>();
            else { ok = false; why = "expected true or false"; }
        };
        if (key == "color") {
            float c[4] = {1, 1, 1, 1};
            ok = readColor(v, 3, 4, c, why);
            if (ok) m.color = {c[0], c[1], c[2], c[3]};
        } else if (key == "emissive") {
            float c[3] = {0, 0, 0};
            ok = readColor(v, 3, 3, c, why);
            if (ok) m.emissive = {c[0], c[1], c[2]};
        } else if (key == "transparent") flag(m.transparent);
        else if (key == "unlit") flag(m.unlit);
        else if (key == "doubleSided") flag(m.doubleSided);
        else if (key == "additive") flag(m.additive);
        else if (key == "texture") {
            if (v.is_string()) entry.texture = v.get<std::string>();
            else if (!v.is_null()) { ok = false; why = "expected a texture name"; }
        } else if (key == "comment") {
            if (!v.is_string()) { ok = false; why = "expected a string"; }
        } else {
            ok = false;
            why = "unknown key (allowed: color, emissive, transparent, unlit, doubleSided, additive, texture, comment)";
        }
        if (!ok) errors.push_back(where + "/" + jsonPointerEscape(key) + ": " + why);
    }
}

std::unique_ptr<MaterialLibrary> loadMaterialLibrary(Assets& assets, const std::string&, std::string& error) {
    auto lib = std::make_unique<MaterialLibrary>();
    fs::path folder = fs::path(assets.dataDir()) / "materials";
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());   // the same order, and the same first definition, on every machine
    std::vector<std::string> errors;
    for (const fs::path& path : files) {
        const std::string label = "materials/" + path.filename().string();
        Json doc;
        try {
            doc = SceneLoader::readJsonFile(path.string(), label);
        } catch (const DataError& e) {
            errors.push_back(e.what());
            continue;
        }
        if (!doc.is_object()) {
            errors.push_back(label + ": expected an object of materials by name {\"Name\": {...}}");
            continue;
        }
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key() == "comment" && it.value().is_string()) continue;
            auto existing = lib->entries.find(it.key());
            if (existing != lib->entries.end()) {
                errors.push_back(label + ": /" + jsonPointerEscape(it.key()) + ": material '" + excerpt(it.key()) + "' is already defined in " +
                                 existing->second.file);
                continue;
            }
            MaterialLibrary::Entry entry;
            entry.file = label;
            readMaterial(label, it.key(), it.value(), entry, errors);
            lib->entries.emplace(it.key(), std::move(entry));
        }
    }
    if (!errors.empty()) {
        error.clear();
        for (const auto& e : errors) error += (error.empty() ? "" : "\n") + e;
        return nullptr;
    }
    return lib;
}

std::unique_ptr<Material> loadMaterial(Assets& assets, const std::string& name, std::string& error) {
    MaterialLibrary* lib = assets.get<MaterialLibrary>("all", &error);
    if (!lib) return nullptr;
    auto it = lib->entries.find(name);
    if (it == lib->entries.end()) {
        error = "unknown material '" + excerpt(name) + "' (materials are defined in data/materials/*.json)";
        return nullptr;
    }
    auto m = std::make_unique<Material>(it->second.material);
    if (!it->second.texture.empty()) {
        std::string why;
        Texture* tex = assets.get<Texture>(it->second.texture, &why);
        if (!tex) {
            error = it->second.file + ": /" + name + "/texture: " + why;
            return nullptr;
        }
        m->texture = AssetRef<Texture>(tex, it->second.texture);
    }
    return m;
}

const bool kRegistered = [] {
    Assets::registerLoader<Mesh>(loadMesh);
    Assets::registerLoader<Texture>(loadTexture);
    Assets::registerLoader<MaterialLibrary>(loadMaterialLibrary);
    Assets::registerLoader<Material>(loadMaterial);
    return true;
}();

}  // namespace
}  // namespace engine
