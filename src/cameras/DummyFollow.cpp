#include "cameras/DummyFollow.h"

#include "engine/Registration.h"

using namespace engine;

KESTRAVA_REGISTER(DummyFollow)

// The object's placement in the scene serves as the offset.
void DummyFollow::start() { startOffset = transform().position(); }

void DummyFollow::lateUpdate() {
    Transform* pivot = fpsCameraPivot.get();
    if (!pivot) return;
    Vec3 position = pivot->position();
    if (keepStartOffset) position += startOffset;
    transform().setPosition(position);
    if (followRotation) transform().setRotation(pivot->rotation());
}
