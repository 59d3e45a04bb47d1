// Layer names and which pairs of layers may meet in contacts (data/layers.json).
//
//   {"layers": ["Default", "TransparentFX", "Ignore Raycast", "", ...],   // index = position, at most 32
//    "ignore": [["PlayerProjectile", "PlayerProjectile"], ["HUD", "*"], ["Range", "*"], ...],
//    "meet": [["Range", "Enemy"]]}
//
// Every pair of layers meets unless "ignore" lists it; "meet" is read after "ignore" and puts pairs
// back, so a volume that is only for one kind of object ignores "*" and meets that one layer. "*"
// stands for every layer. Ray and line casts do not read the matrix: they take a layer mask of their
// own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Json.h"

namespace engine {

class LayerMatrix {
public:
    static constexpr int kCount = 32;

    LayerMatrix();   // the built-in names; every pair meets

    // Replaces names and matrix from the file's JSON; on a bad entry leaves both as they were and
    // names the file and the entry in error.
    bool load(const Json& j, const std::string& label, std::string& error);

    int index(const std::string& name) const;          // -1 when unknown or empty
    std::string name(int index) const;                 // "" when out of range or unnamed
    bool meet(int a, int b) const;
    void set(int a, int b, bool meet);
    std::uint32_t meetMask(int layer) const { return inRange(layer) ? meets_[layer] : 0; }

    static bool inRange(int layer) { return layer >= 0 && layer < kCount; }

private:
    std::array<std::string, kCount> names_;
    std::array<std::uint32_t, kCount> meets_;   // bit b of meets_[a]: layers a and b meet
};

}  // namespace engine
