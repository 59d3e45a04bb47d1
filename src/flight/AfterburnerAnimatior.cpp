/*
 * Alternates two objects on every update, using the first one's active flag as state; without a
 * first, the second is hidden.
 */
#include "flight/AfterburnerAnimatior.h"

#include "engine/Registration.h"

using namespace engine;

KESTRAVA_REGISTER(AfterburnerAnimatior)

void AfterburnerAnimatior::update() {
    GameObject* first = inercore01.get();
    GameObject* second = inercore02.get();
    const bool showSecond = first && first->activeSelf();
    if (first) first->setActive(!showSecond);
    if (second) second->setActive(showSecond);
}
