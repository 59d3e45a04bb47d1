/*
 * Two repeating calls set up at the start drive the site: one turns the head, the other launches
 * from the points in rotation. Both keep ticking whether or not the player is near. The trigger
 * callbacks just flip the flag that each tick tests first, so a launch after entry waits for the
 * next tick.
 */
#include "opponents/GroundAir.h"

#include "engine/Core.h"
#include "engine/Physics.h"
#include "engine/Registration.h"

using namespace engine;

KESTRAVA_REGISTER(GroundAir)

namespace {
constexpr float kLookPeriod = 0.05f;   // seconds between head turns
constexpr int kShortestPeriod = 3;     // launch period: 3 to 7 seconds, equally likely
constexpr int kPeriodChoices = 5;
}  // namespace

void GroundAir::start() {
    if (GameObject* found = GameObject::find(targetName)) {
        target = Ref<Transform>(&found->transform());
    } else {
        // Without its target the site stays idle for the whole flight: it neither turns nor fires.
        log::warning("GroundAir on '" + gameObject().name + "': no object named '" + targetName + "', the site stays idle");
    }
    invokeRepeating("lookToTarget", 0, kLookPeriod);
    // The draw runs from 0 to 99999, which splits evenly over five remainders; 12344 leaves 4 and
    // gives 7 seconds.
    launchPeriod = Random::range(0, 100000) % kPeriodChoices + kShortestPeriod;
    log::info(std::to_string(launchPeriod));
    invokeRepeating("launchSeeker", 0, static_cast<float>(launchPeriod));
}

void GroundAir::lookToTarget() {
    if (!activated || !target || !head) return;
    head->lookAt(target->position());
}

void GroundAir::launchSeeker() {
    if (!activated || !target) return;
    if (listOfSpawnPoints.empty()) return;
    if (index >= static_cast<int>(listOfSpawnPoints.size())) index = 0;
    const auto& point = listOfSpawnPoints[static_cast<std::size_t>(index)];
    if (seekerPlayer && point) instantiate(*seekerPlayer.get(), point->position(), point->rotation());
    // The turn passes even when this point or the template is unset and nothing was launched.
    index += 1;
    if (index >= static_cast<int>(listOfSpawnPoints.size())) index = 0;
}

void GroundAir::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("Player")) activated = true;
}

void GroundAir::onTriggerExit(Collider& other) {
    if (other.gameObject().compareTag("Player")) activated = false;
}
