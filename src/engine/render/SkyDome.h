// The sky's shape and colour. The sky is drawn as a dome of unit directions around the camera with its
// colour computed at each corner (GlPrograms' sky program): the gradient runs from the horizon colour
// to the top colour upwards and to the bottom colour downwards, along the square root of the
// direction's height, so it changes fastest just at the horizon. The dome's rings are spaced evenly in
// that square root, more finely at the horizon and at most a few degrees apart near the poles, which
// keeps the blend across each band within a level or two of the exact colour.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/RenderSettings.h"

namespace engine {

struct SkyDome {
    std::vector<Vec3> directions;        // unit vectors
    std::vector<std::uint16_t> indices;  // triangles
};

// ringsPerHalf bands from the horizon to each pole, segments around it.
SkyDome makeSkyDome(int ringsPerHalf = 12, int segments = 32);

// The dome's quads (six indices each, as in indices) that the view may show in rows [firstRow,
// lastRow) of its height pixels, seen through viewProj (directions taken as points at infinity): a
// quad wholly outside one side of the view, or wholly above or below those rows, is left out, since
// the clipper or the scissor would throw all of it away. Appends to out.
void domeQuadsInView(const SkyDome& dome, const glm::mat4& viewProj, int height, int firstRow, int lastRow,
                     std::vector<std::uint16_t>& out);

// The sky's colour in a direction (any length but zero).
Vec3 skyColour(const RenderSettings& settings, const Vec3& direction);

}  // namespace engine
