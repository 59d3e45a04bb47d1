#include "input/ButtonNextTarget.h"

#include "combat/ReticleController.h"
#include "engine/Registration.h"

KESTRAVA_REGISTER(ButtonNextTarget)

void ButtonNextTarget::OnButtonNextTargetClicked() {
    if (ReticleController* reticle = ReticleController::SharedInstance()) reticle->NextTarget();
}
