/*
 * Keeps the render system's list in step with which renderers are enabled, and registers the
 * component with a materialName read from its material, an empty Json when there is none.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

KESTRAVA_REGISTER(MeshRenderer, custom(reg.property("materialName", [](MeshRenderer& r) { return Node::of(r.material ? Json(r.material.name) : Json()); }, nullptr, false)))

void MeshRenderer::onEnable() { world().render().add(*this); }

void MeshRenderer::onDisable() {
    world().render().remove(*this);
    isVisible = false;   // no camera draws a disabled or inactive renderer
}

}  // namespace engine
