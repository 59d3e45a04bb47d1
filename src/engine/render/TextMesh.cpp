#include "engine/render/TextMesh.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

KESTRAVA_REGISTER(TextMesh)

void TextMesh::onEnable() { world().render().add(*this); }
void TextMesh::onDisable() { world().render().remove(*this); }

}  // namespace engine
