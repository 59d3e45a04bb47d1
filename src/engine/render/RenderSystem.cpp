// Sections: bookkeeping · frustum · the render step · GUI pass
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshPacking.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Gui.h"

namespace engine {

RenderSystem::RenderSystem(World& world) : world_(world), backend_(std::make_unique<RenderBackend>()) {}
RenderSystem::~RenderSystem() = default;

void RenderSystem::setBackend(std::unique_ptr<RenderBackend> b) {
    backend_ = b ? std::move(b) : std::make_unique<RenderBackend>();
}

// ---------------------------------------------------------------- bookkeeping

namespace {
template <class T>
void addOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
template <class T>
void removeKeepingOrder(std::vector<T*>& list, T& item) {
    auto it = std::find(list.begin(), list.end(), &item);
    if (it != list.end()) list.erase(it);
}
}  // namespace

void RenderSystem::add(Camera& c) { addOnce(cameras_, c); }
void RenderSystem::remove(Camera& c) {
    removeKeepingOrder(cameras_, c);
    removeKeepingOrder(sortedCameras_, c);
}
void RenderSystem::prepareMeshes(const std::vector<GameObject*>& objects) {
    for (GameObject* o : objects) {
        if (!o->activeSelf()) continue;
        auto* r = o->getComponent<MeshRenderer>();
        Mesh* mesh = r ? r->mesh.get() : nullptr;
        if (!mesh || mesh->gpuHandle || mesh->packed || mesh->positions.empty()) continue;
        mesh->packed = std::make_shared<PackedMesh>(packMesh(*mesh));
    }
}

void RenderSystem::add(MeshRenderer& r) { addOnce(renderers_, r); }
void RenderSystem::remove(MeshRenderer& r) {
    removeKeepingOrder(renderers_, r);
    removeKeepingOrder(scratch_, r);
}
void RenderSystem::add(TextMesh& t) { addOnce(texts_, t); }
void RenderSystem::remove(TextMesh& t) { removeKeepingOrder(texts_, t); }

const std::vector<Camera*>& RenderSystem::camerasByDepth() {
    sortedCameras_.assign(cameras_.begin(), cameras_.end());
    std::sort(sortedCameras_.begin(), sortedCameras_.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->instanceId() < b->instanceId();
    });
    return sortedCameras_;
}

// ---------------------------------------------------------------- frustum

Frustum Frustum::of(const Camera& camera) {
    // Planes in the camera's own frame (+z forward), then turned and moved into the world.
    Vec3 n[6];
    float d[6];
    float nearPlane = camera.nearClipPlane, farPlane = camera.farClipPlane, a = camera.aspect();
    n[0] = {0, 0, 1};
    d[0] = -nearPlane;
    n[1] = {0, 0, -1};
    d[1] = farPlane;
    if (camera.orthographic) {
        float h = camera.orthographicSize;
        n[2] = {1, 0, 0};
        n[3] = {-1, 0, 0};
        d[2] = d[3] = h * a;
        n[4] = {0, 1, 0};
        n[5] = {0, -1, 0};
        d[4] = d[5] = h;
    } else {
        float t = std::tan(camera.fieldOfView * 0.5f * math::kDeg2Rad);
        n[2] = glm::normalize(Vec3{1, 0, t * a});
        n[3] = glm::normalize(Vec3{-1, 0, t * a});
        n[4] = glm::normalize(Vec3{0, 1, t});
        n[5] = glm::normalize(Vec3{0, -1, t});
        for (int i = 2; i < 6; ++i) d[i] = 0;
    }
    Frustum f;
    Quat q = camera.transform().rotation();
    Vec3 p = camera.transform().position();
    for (int i = 0; i < 6; ++i) {
        Vec3 w = math::rotate(q, n[i]);
        f.planes[i] = Vec4(w, d[i] - glm::dot(w, p));
    }
    return f;
}

bool Frustum::intersectsBox(const Vec3& c, const Vec3& ax, const Vec3& ay, const Vec3& az) const {
    for (const Vec4& pl : planes) {
        Vec3 n(pl);
        float dist = glm::dot(n, c) + pl.w;
        float radius = std::fabs(glm::dot(n, ax)) + std::fabs(glm::dot(n, ay)) + std::fabs(glm::dot(n, az));
        if (dist + radius < 0) return false;
    }
    return true;
}

// ---------------------------------------------------------------- the render step

void RenderSystem::render() {
    particles_.advance(world_.time().deltaTime);

    // World boxes once per frame, shared by every camera.
    boxes_.resize(renderers_.size());
    for (std::size_t i = 0; i < renderers_.size(); ++i) {
        MeshRenderer* r = renderers_[i];
        r->isVisible = false;
        Box& box = boxes_[i];
        const Mesh* mesh = r->mesh.get();
        int layer = r->gameObject().layer;
        box.layerBit = (mesh && !mesh->positions.empty() && layer >= 0 && layer < 32) ? static_cast<int>(1u << layer) : 0;
        if (!box.layerBit) continue;
        const Transform& t = r->transform();
        Quat q = t.rotation();
        Vec3 s = t.lossyScale();
        Vec3 e = mesh->bounds.extents();
        box.center = t.position() + math::rotate(q, s * mesh->bounds.center());
        box.axisX = math::rotate(q, Vec3{s.x * e.x, 0, 0});
        box.axisY = math::rotate(q, Vec3{0, s.y * e.y, 0});
        box.axisZ = math::rotate(q, Vec3{0, 0, s.z * e.z});
    }

    RenderBackend& backend = *backend_;
    backend.beginFrame(world_);
    const std::vector<Camera*>& cams = camerasByDepth();
    for (std::size_t c = 0; c < cams.size(); ++c) {
        Camera& cam = *cams[c];
        Frustum f = Frustum::of(cam);
        scratch_.clear();
        for (std::size_t i = 0; i < renderers_.size(); ++i) {
            const Box& box = boxes_[i];
            if (!(box.layerBit & cam.cullingMask)) continue;
            if (!f.intersectsBox(box.center, box.axisX, box.axisY, box.axisZ)) continue;
            renderers_[i]->isVisible = true;
            scratch_.push_back(renderers_[i]);
        }
        backend.drawCamera(world_, cam, scratch_);
    }
    backend.drawCanvases(world_);

    int visible = 0;
    for (const MeshRenderer* r : renderers_) visible += r->isVisible ? 1 : 0;
    lastVisible_ = visible;
}

// ---------------------------------------------------------------- GUI pass

void RenderSystem::beginGui() {
    backend_->beginGui(world_);
    world_.gui().backend().begin(world_);
}

void RenderSystem::endGuiAndPresent() {
    world_.gui().backend().end(world_);
    backend_->endGui(world_);
    backend_->present(world_);
}

}  // namespace engine
