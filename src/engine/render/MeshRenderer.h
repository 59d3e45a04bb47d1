// Draws a mesh with a material. isVisible is true when some camera drew it in the last render
// (a frustum test against its bounds, computed the same way with or without a window).
#pragma once

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer : public Component {
public:
    AssetRef<Mesh> mesh;
    AssetRef<Material> material;
    Vec4 tint{1, 1, 1, 1};          // per-renderer colour on top of the material; alpha < 1 draws it blended
    bool isVisible = false;          // run-time state, set by the render step

    void setMaterial(const AssetRef<Material>& m) { material = m; }

    void onEnable() override;        // joins the render system's list of renderers
    void onDisable() override;       // leaves it and reads as not visible
};

KESTRAVA_COMPONENT(MeshRenderer, fields(mesh, material, tint), state(isVisible))   // and materialName (MeshRenderer.cpp)

}  // namespace engine
