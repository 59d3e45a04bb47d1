// The engine's public face, drawing: cameras, mesh renderers, 3D texts, materials and the render
// system's settings.
#pragma once

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextMesh.h"
