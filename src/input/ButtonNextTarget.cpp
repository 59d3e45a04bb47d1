#include "input/ButtonNextTarget.h"

#include "combat/ReticleController.h"
#include "engine/core/Registry.h"

KESTRAVA_REGISTER(ButtonNextTarget)

void ButtonNextTarget::OnButtonNextTargetClicked() {
    if (ReticleController* reticle = ReticleController::SharedInstance()) reticle->NextTarget();
}
