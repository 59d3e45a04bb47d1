#include "app/Overrides.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace kestrava {

bool Overrides::add(const std::string& item, std::string& error) {
    std::size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "--set '" + engine::excerpt(item) + "': expected SPEC=VALUE (--set '*.FighterController.movementSpeed=0.02')";
        return false;
    }
    Item it;
    it.text = item;
    std::string watchText = item.substr(0, eq);
    std::string value = item.substr(eq + 1);
    engine::JsonParseError notJson;
    if (!engine::parseJson(value, it.value, notJson)) {
        bool syntax = notJson.what.rfind("not valid JSON", 0) == 0;
        error = "--set '" + engine::excerpt(item) + "': " +
                (syntax ? "the value is not JSON (text needs quotes: 'Label.Text.text=\"Hi\"')" : "the value is refused: " + notJson.describeInLine());
        return false;
    }
    std::string why;
    if (!WatchPath::parse(watchText, it.path, why)) {
        error = "--set " + why;
        return false;
    }
    if (it.path.readOnly()) {
        error = "--set '" + engine::excerpt(item) + "': a count cannot be set";
        return false;
    }
    items_.push_back(std::move(it));
    return true;
}

void Overrides::apply(engine::World& world, const std::vector<engine::GameObject*>& created, bool fromScene) {
    for (Item& item : items_) {
        std::string error;
        if (item.path.targetsObjects()) {
            for (engine::GameObject* o : item.path.matchAmong(created)) {
                if (!item.path.writeOn(*o, world, item.value, error)) throw OverrideError("--set '" + item.text + "': " + error);
                ++item.matches;
            }
        } else if (fromScene) {
            if (!item.path.write(world, item.value, error)) throw OverrideError("--set '" + item.text + "': " + error);
            ++item.matches;
        }
    }
}

std::vector<std::string> Overrides::unmatched() const {
    std::vector<std::string> out;
    for (const Item& item : items_)
        if (item.matches == 0) out.push_back(item.text);
    return out;
}

}  // namespace kestrava
