/*
 * Keeps 32 layer names and a table of bits telling which layers meet, and fills both from parsed
 * JSON. The table is written in both directions at once, so asking about a and b gives the same
 * answer as b and a. Loading builds a separate object with the same lookup and setter that callers
 * use, names first because the pairs are resolved against them, and copies it over this one only
 * once every entry has passed.
 */
#include "engine/physics/LayerMatrix.h"

namespace engine {

LayerMatrix::LayerMatrix() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
    meets_.fill(0xffffffffu);
}

int LayerMatrix::index(const std::string& name) const {
    // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them,
    // slot 3 in the built-in set.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names_[i] == name) return i;
    return -1;
}

std::string LayerMatrix::name(int index) const { return inRange(index) ? names_[index] : std::string(); }

// The range checks must come first: they guard the array access and keep the shift below 32.
bool LayerMatrix::meet(int a, int b) const { return inRange(a) && inRange(b) && (meets_[a] >> b & 1u); }

void LayerMatrix::set(int a, int b, bool meet) {
    if (!inRange(a) || !inRange(b)) return;
    if (meet) {
        // Clearing 1 and 3 takes bit 3 out of row 1 and bit 1 out of row 3; when a equals b, both
        // lines touch the same bit.
        meets_[a] |= 1u << b;
        meets_[b] |= 1u << a;
    } else {
        meets_[a] &= ~(1u << b);
        meets_[b] &= ~(1u << a);
    }
}

bool LayerMatrix::load(const Json& j, const std::string& label, std::string& error) {
    auto fail = [&](const std::string& where, const std::string& what) {
        error = label + ": " + where + ": " + what;
        return false;
    };
    if (!j.is_object()) return fail("/", "expected {\"layers\": [names], \"ignore\": [[a, b], ...]}");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "layers" && it.key() != "ignore" && it.key() != "meet" && it.key() != "comment")
            return fail("/" + jsonPointerEscape(it.key()), "unknown key (allowed: layers, ignore, meet, comment)");

    // Starts from the defaults, not the current state: without "layers" the built-in names return,
    // and pairs ignored by an earlier load meet again.
    LayerMatrix next;
    if (j.contains("layers")) {
        const Json& list = j["layers"];
        if (!list.is_array()) return fail("/layers", "expected a list of layer names");
        if (list.size() > static_cast<std::size_t>(kCount))
            return fail("/layers", "at most " + std::to_string(kCount) + " layers, got " + std::to_string(list.size()));
        // Drops the built-in names, so slots past a short list stay unnamed and "UI" can move to
        // another index without counting as a duplicate.
        next.names_.fill(std::string());
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string where = "/layers/" + std::to_string(i);
            if (!list[i].is_string()) return fail(where, "expected a layer name (string, \"\" for unused)");
            std::string n = list[i].get<std::string>();
            if (n == "*") return fail(where, "'*' is reserved (it means every layer in \"ignore\")");
            if (!n.empty() && next.index(n) >= 0) return fail(where, "layer '" + excerpt(n) + "' is named twice");
            next.names_[i] = n;
        }
    }
    // "ignore" takes pairs out; "meet" then puts pairs back, so a layer can ignore "*" and meet a few.
    for (const char* key : {"ignore", "meet"}) {
        if (!j.contains(key)) continue;
        // Order within one key has no effect, since its entries either all clear bits or all set
        // them.
        bool meet = std::string(key) == "meet";
        const Json& list = j[key];
        if (!list.is_array()) return fail(std::string("/") + key, "expected a list of layer pairs [a, b]");
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string where = std::string("/") + key + "/" + std::to_string(i);
            const Json& pair = list[i];
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                return fail(where, "expected a pair of layer names [a, b], got " + excerpt(pair.dump()));
            std::uint32_t sides[2];
            for (int s = 0; s < 2; ++s) {
                std::string n = pair[s].get<std::string>();
                if (n == "*") { sides[s] = 0xffffffffu; continue; }
                int idx = next.index(n);
                if (idx < 0) return fail(where + "/" + std::to_string(s), "unknown layer '" + excerpt(n) + "'");
                sides[s] = 1u << idx;
            }
            // Applies every combination of the two sides: a layer at index 8 against "*" gives
            // masks 0x100 and all ones, so 32 calls, unnamed slots included.
            for (int a = 0; a < kCount; ++a)
                for (int b = 0; b < kCount; ++b)
                    if ((sides[0] >> a & 1u) && (sides[1] >> b & 1u)) next.set(a, b, meet);
        }
    }
    *this = next;
    return true;
}

}  // namespace engine
