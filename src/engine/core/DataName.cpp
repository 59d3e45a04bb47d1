#include "engine/core/DataName.h"

#include <filesystem>

#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

bool checkDataName(const std::string& name, NameForm form, const char* kind, std::string& why) {
    std::string rule = form == NameForm::Plain ? "letters, digits, space and _ - . only, no folders"
                                               : "letters, digits, space and _ - . only, folders as a/b";
    auto refuse = [&](const std::string& what) {
        why = "'" + excerpt(escapeInvalidUtf8(name), 80) + "' is not a valid " + kind + " name: " + what + " (" + rule + ")";
        return false;
    };
    if (name.empty()) return refuse("it is empty");
    if (name.size() > kMaxDataNameBytes) return refuse("longer than " + std::to_string(kMaxDataNameBytes) + " bytes");
    std::size_t partStart = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        char c = i < name.size() ? name[i] : '/';
        if (c == '/') {
            if (i == partStart) return refuse(i == 0 ? "it starts at the root" : "it has an empty part");
            if (form == NameForm::Plain && i < name.size()) return refuse("it names a folder");
            if (name[partStart] == '.') return refuse("a part starts with a dot");
            partStart = i + 1;
            continue;
        }
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == '.' || c == ' ';
        if (!ok) return refuse(c == '\\' ? "it has a backslash" : "it has a character outside the set");
    }
    return true;
}

void FieldCodec<SceneName>::read(const Json& j, SceneName& out, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail("expected a scene name (string), got " + jsonTypeName(j));
    std::string name = j.get<std::string>();
    std::string why;
    if (!checkDataName(name, NameForm::Plain, "scene", why)) ctx.fail(why);
    std::error_code ec;
    std::string dataDir = ctx.world().options().dataDir;
    if (!std::filesystem::is_regular_file(std::filesystem::path(dataDir) / "scenes" / (name + ".json"), ec))
        ctx.fail("no scene named '" + name + "' in " + dataDir + "/scenes");
    out.name = name;
}

}  // namespace engine
