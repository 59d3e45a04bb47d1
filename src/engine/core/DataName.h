// Names in data that become file names: scenes, scene parts, templates, meshes, textures, sounds.
// They all pass one check, so that no data file, script line or command-line value can reach a file
// outside the data and asset folders: letters, digits, space and _ - . only, folders (where a kind
// allows them) separated by single slashes, no part that is empty or starts with a dot (so no ".."),
// nothing absolute, no backslash, at most kMaxDataNameBytes.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

constexpr std::size_t kMaxDataNameBytes = 128;

enum class NameForm {
    Plain,         // scenes, parts, templates, sounds: one file name
    WithFolders,   // meshes and textures: "jets/f117"
};

// True when name can be the file name of an asset of this kind; else why, naming it ("'../x' is not a
// valid template name (...)").
bool checkDataName(const std::string& name, NameForm form, const char* kind, std::string& why);

// A scene named in data (a button that loads a scene): checked when it is read (its codec is in
// FieldCodecs.h), so a misspelt or outside name stops the load with the file and field rather than
// the press.
struct SceneName {
    std::string name;
    SceneName() = default;
    SceneName(const char* n) : name(n) {}
    SceneName(std::string n) : name(std::move(n)) {}
};

}  // namespace engine
