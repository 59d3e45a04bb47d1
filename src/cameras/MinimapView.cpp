/*
 * Repeats its whole job each late step: centre and turn the camera, strip the claimed layers from
 * the other cameras, then match icons to tagged objects. The icon pass clears every mark in
 * icons_, marks and moves the icon of each owner it finds, and destroys those left unmarked. With
 * nothing to follow the camera stays put, but the other two steps still run.
 */
#include "cameras/MinimapView.h"

#include "engine/Core.h"
#include "engine/Registration.h"
#include "engine/Render.h"
#include "flight/PlayerPlaneControl.h"

using namespace engine;

KESTRAVA_REGISTER(MinimapView)

void MinimapView::lateUpdate() {
    Transform* centre = follow.get();
    if (!centre) centre = PlayerPlaneControl::playerTransform.get();
    if (centre) {
        const Vec3 p = centre->position();
        const float heading = turnWithHeading ? centre->eulerAngles().y : 0.0f;
        transform().setPosition({p.x, height, p.z});
        transform().setRotation(math::euler(90, heading, 0));   // straight down, top of the view ahead
    }
    // Repeated every frame so that a camera added later loses these layers too.
    claimLayers();
    updateIcons(height - iconDepth);
}

void MinimapView::claimLayers() {
    if (claimedLayers.value == 0) return;
    const Camera* own = getComponent<Camera>();
    for (Camera* cam : world().render().cameras())
        if (cam != own) cam->cullingMask &= ~claimedLayers.value;
}

void MinimapView::updateIcons(float iconHeight) {
    for (auto& [id, entry] : icons_) entry.seen = false;
    const std::size_t kinds = std::min(tags.size(), iconTemplates.size());
    for (std::size_t k = 0; k < kinds; ++k) {
        if (!iconTemplates[k]) continue;
        for (GameObject* owner : world().findGameObjectsWithTag(tags[k])) {
            // An owner awaiting destruction stays unmarked, so its icon goes in this same pass.
            if (owner->destroyRequested()) continue;
            // Keyed by owner id, so a tag listed twice still gives one icon, from the first usable
            // template.
            Icon& entry = icons_[owner->instanceId()];
            if (!entry.icon) {
                entry.owner = Ref<GameObject>(owner);
                entry.icon = Ref<GameObject>(instantiate(*iconTemplates[k].get(), Vec3{0, iconHeight, 0}, math::identity()));
            }
            entry.seen = true;
            const Vec3 p = owner->transform().position();
            entry.icon->transform().setPosition({p.x, iconHeight, p.z});
            entry.icon->transform().setRotation(math::euler(0, owner->transform().eulerAngles().y, 0));
        }
    }
    for (auto it = icons_.begin(); it != icons_.end();) {
        if (it->second.seen && it->second.owner) { ++it; continue; }
        if (GameObject* icon = it->second.icon.get()) world().destroy(icon);
        it = icons_.erase(it);
    }
    iconCount = static_cast<int>(icons_.size());
}
