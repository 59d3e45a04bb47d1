/*
 * Checks the chain from an enemy in range to a locked target. RangeController marks enemies in
 * range, ReticleController picks one that is also in view, and after a delay of one second it
 * locks it, changing the reticle's material on the way. LockRig builds the scene with the
 * controller off; enemies are added, begin() renders one frame and switches it on, and the tests
 * then step the world and read target, targetLocked and GetTarget(). The rest covers losing a
 * lock, nearest mode, the reticle's scale and the range volume.
 */
#include <gtest/gtest.h>

#include "CombatTestWorld.h"
#include "TestNames.h"
#include "combat/HealthScript.h"
#include "combat/RangeController.h"
#include "combat/Reticle.h"
#include "combat/ReticleController.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace {
namespace target_lock_test {

using combat_test::CombatWorld;
using engine::GameObject;
using engine::Ref;
using engine::Vec3;

namespace {

// The lock as the flight scene sets it up: a main camera at the origin looking along +z, the
// player's jet beside it with missiles, enemies that carry a model and an inactive reticle.
class LockRig {
public:
    explicit LockRig(ReticleController::TargetMode mode = ReticleController::TargetMode::any) {
        GameObject* cam = w.world.createObject("Main Camera");
        cam->tag = "MainCamera";
        auto* camera = cam->addComponent<engine::Camera>();
        camera->farClipPlane = 1000;
        // A fixed aspect ratio keeps the edges of the view, and so which enemies are in it,
        // independent of any window.
        camera->aspectOverride = 16.0f / 9;
        player = w.makePlayer({0, 0, 0});

        lock = w.world.createObject("Reticle Controller")->addComponent<ReticleController>();
        lock->reticuleInRange = material("InRange");
        lock->reticuleTargeting = material("Targeting");
        lock->reticuleLocked = material("Locked");
        lock->tagTarget = "enemy";
        lock->targetMode = mode;
        // The tests count live objects named "Beep" and "Tone" to tell which sounds have been
        // started and not yet removed.
        lock->soundTargeting = w.tpl("Beep");
        lock->soundTargetLock = w.tpl("Tone");
        lock->setEnabled(false);   // switched on by begin(), once a first render has decided what is in view
    }

    // Enemies should be added before the first call, so that the frame rendered here covers them.
    // Later calls return at once, which lets stepUntilTargeted() be used repeatedly without an
    // extra frame.
    void begin() {
        if (lock->enabled()) return;
        w.step();
        lock->setEnabled(true);
    }

    // The asset is stored together with its name, and look() later reads that name back to tell
    // which material a reticle wears.
    engine::AssetRef<engine::Material> material(const std::string& name) {
        return engine::AssetRef<engine::Material>(w.world.assets().get<engine::Material>(name), name);
    }
    engine::AssetRef<engine::Mesh> mesh(const std::string& name) {
        return engine::AssetRef<engine::Mesh>(w.world.assets().get<engine::Mesh>(name), name);
    }

    // Builds an enemy with a visible model and a hidden reticle wearing the in-range look. The
    // order of the calls matters to tests in the default mode, where candidates are tried in list
    // order and the first enemy made comes first.
    EnemyPlaneAI* enemy(const Vec3& at, bool inRange = true) {
        GameObject* e = w.makeEnemy(EnemyType::F17, 100, at);
        GameObject* model = w.world.createObject("Model", &e->transform());
        model->addComponent<engine::MeshRenderer>()->mesh = mesh("cube");
        GameObject* reticle = w.world.createObject("Reticle", &e->transform());
        auto* r = reticle->addComponent<engine::MeshRenderer>();
        r->mesh = mesh("reticle");
        r->material = material("InRange");
        reticle->setActive(false);
        auto* ai = e->getComponent<EnemyPlaneAI>();
        ai->model = model;
        ai->playerFighterReticle = reticle;
        // Called after the model and reticle are attached, because being in range also shows the
        // reticle.
        if (inRange) ai->isInRange();
        return ai;
    }

    // The name tells the stage the enemy is at: "InRange", "Targeting" or "Locked".
    static std::string look(EnemyPlaneAI* ai) {
        auto* r = ai->playerFighterReticle->getComponent<engine::MeshRenderer>();
        return r->material ? r->material.name : "";
    }

    // Steps until the controller holds a target (at most `frames`); returns the game time it was chosen.
    double stepUntilTargeted(int frames = 10) {
        begin();
        for (int i = 0; i < frames && !lock->target; ++i) w.step();
        // The time is returned even when no target was found within the limit, so callers check
        // lock->target themselves. If a target was already held, this is simply the current time.
        return w.world.time().time;
    }

    // The two pointers below refer to objects living in this world, so they are valid only as long
    // as the rig is.
    CombatWorld w;
    PlayerPlaneControl* player = nullptr;
    ReticleController* lock = nullptr;
};

TEST(ReticleController, LocksOneSecondAfterTheCandidateIsChosen) {
    LockRig rig;
    EnemyPlaneAI* ai = rig.enemy({0, 0, 60});
    double chosen = rig.stepUntilTargeted();
    ASSERT_EQ(rig.lock->target.get(), &ai->gameObject());
    EXPECT_FALSE(rig.lock->targetLocked);
    // The candidate is already in lock->target, but GetTarget() hands it out only once it is
    // locked.
    EXPECT_EQ(rig.lock->GetTarget(), nullptr) << "a missile launched now gets no target";
    EXPECT_EQ(LockRig::look(ai), "Targeting");
    EXPECT_EQ(rig.w.count("Beep"), 1);

    while (!rig.lock->targetLocked && rig.w.world.time().time < chosen + 2) rig.w.step();
    // The loop gives up 2 s after the choice, so a lock that never comes fails here instead of
    // hanging. The tolerance is far below one frame of about 0.017 s, so a lock one frame late
    // fails too.
    EXPECT_NEAR(rig.w.world.time().time - chosen, 1.0, 1e-3);
    EXPECT_EQ(rig.lock->GetTarget(), &ai->gameObject());
    EXPECT_EQ(LockRig::look(ai), "Locked");
    EXPECT_EQ(rig.w.count("Tone"), 1);

    rig.w.run(0.5f);
    EXPECT_EQ(rig.lock->GetTarget(), &ai->gameObject()) << "a kept target stays locked";
    // The first beep is only about 1.5 s old and still alive, so a second one would bring the
    // count to 2.
    EXPECT_EQ(rig.w.count("Beep"), 1) << "one targeting sound per candidate";
}

TEST(ReticleController, SoundObjectsGoAfterTwoSeconds) {
    LockRig rig;
    rig.enemy({0, 0, 60});
    rig.stepUntilTargeted();
    // The beep starts with the choice and the tone about 1 s later. At 1.9 s both exist, at 2.1 s
    // the beep is gone while the tone is about 1.1 s old, and at 3.1 s the tone has passed its own
    // 2 s.
    rig.w.run(1.9f);
    EXPECT_EQ(rig.w.count("Beep"), 1);
    rig.w.run(0.2f);
    EXPECT_EQ(rig.w.count("Beep"), 0);
    EXPECT_EQ(rig.w.count("Tone"), 1);
    rig.w.run(1.0f);
    EXPECT_EQ(rig.w.count("Tone"), 0);
}

// Ways of losing a locked target; each drops it in the frame it happens and shows the in-range look.
struct DropCase {
    const char* what;
    void (*act)(LockRig&, EnemyPlaneAI*);
    // Whether the reticle stays visible after the lock is dropped.
    bool reticleShown;
};

class LockDrops : public ::testing::TestWithParam<DropCase> {};

TEST_P(LockDrops, DropsTheLockAndCutsTheTone) {
    const DropCase& c = GetParam();
    LockRig rig;
    EnemyPlaneAI* ai = rig.enemy({0, 0, 60});
    rig.stepUntilTargeted();
    // Just past the one second delay, so the tone is about 0.1 s old when the lock is lost. Left
    // alone it would last 2 s, so a count of 0 below means it was removed early.
    rig.w.run(1.1f);
    ASSERT_TRUE(rig.lock->targetLocked);

    c.act(rig, ai);
    // Two frames, because what is in view is decided by rendering: the first draws the enemy's new
    // position and the second can act on it.
    rig.w.step(2);
    EXPECT_FALSE(rig.lock->targetLocked) << c.what;
    EXPECT_EQ(rig.lock->GetTarget(), nullptr) << c.what;
    EXPECT_EQ(rig.w.count("Tone"), 0) << c.what << ": the lock tone is cut off";
    EXPECT_EQ(LockRig::look(ai), "InRange") << c.what;
    EXPECT_EQ(ai->playerFighterReticle->activeSelf(), c.reticleShown) << c.what;
}

// Leaving the range hides the reticle. In the other cases the enemy is still in range, so the
// reticle stays up with the in-range look. The position at z -60 is behind the camera, which looks
// along +z.
INSTANTIATE_TEST_SUITE_P(Combat, LockDrops, ::testing::Values(
    DropCase{"leaves the range", [](LockRig&, EnemyPlaneAI* ai) { ai->isOutOfRange(); }, false},
    DropCase{"leaves the view", [](LockRig&, EnemyPlaneAI* ai) { ai->transform().setPosition({0, 0, -60}); }, true},
    DropCase{"missiles run out", [](LockRig& r, EnemyPlaneAI*) { r.player->missileCount = 0; }, true},
    DropCase{"no player", [](LockRig& r, EnemyPlaneAI*) { PlayerPlaneControl::_instance.reset(); (void)r; }, true}),
    testnames::by([](const DropCase& c) { return std::string(c.what); }));

TEST(ReticleController, ReacquiresWithAFreshDelayWhenBackInView) {
    LockRig rig;
    EnemyPlaneAI* ai = rig.enemy({0, 0, 60});
    rig.stepUntilTargeted();
    rig.w.run(1.1f);
    ai->transform().setPosition({0, 0, -60});
    rig.w.step(3);
    ASSERT_FALSE(rig.lock->target);
    ai->transform().setPosition({0, 0, 60});
    double chosen = rig.stepUntilTargeted();
    ASSERT_TRUE(rig.lock->target);
    // Still short of a full second from the second choice, so time spent on the first lock must
    // not count.
    rig.w.run(0.9f);
    EXPECT_FALSE(rig.lock->targetLocked);
    while (!rig.lock->targetLocked && rig.w.world.time().time < chosen + 2) rig.w.step();
    EXPECT_NEAR(rig.w.world.time().time - chosen, 1.0, 1e-3);
}

TEST(ReticleController, NoMissilesNoTargetUntilMissilesArePickedUp) {
    LockRig rig;
    EnemyPlaneAI* ai = rig.enemy({0, 0, 60});
    rig.player->missileCount = 0;
    rig.begin();
    // Half a second of frames with a perfectly good enemy ahead, so only the empty missile count
    // can be holding the search back.
    rig.w.step(30);
    EXPECT_FALSE(rig.lock->target);
    EXPECT_EQ(LockRig::look(ai), "InRange");
    EXPECT_EQ(rig.w.count("Beep"), 0);
    rig.player->missileCount = 5;
    rig.stepUntilTargeted();
    EXPECT_EQ(rig.lock->target.get(), &ai->gameObject());
}

TEST(ReticleController, NextTargetMovesOnInListOrder) {
    LockRig rig;
    EnemyPlaneAI* a = rig.enemy({-10, 0, 60});
    EnemyPlaneAI* b = rig.enemy({10, 0, 60});
    rig.stepUntilTargeted();
    ASSERT_EQ(rig.lock->target.get(), &a->gameObject());
    rig.w.run(1.1f);
    ASSERT_TRUE(rig.lock->targetLocked);

    // The lock is cleared inside the call, before any frame runs; the new candidate is picked by
    // the search in the next step.
    rig.lock->NextTarget();
    EXPECT_FALSE(rig.lock->targetLocked);
    EXPECT_EQ(rig.lock->GetTarget(), nullptr);
    rig.w.step();
    EXPECT_EQ(rig.lock->target.get(), &b->gameObject());
    EXPECT_EQ(LockRig::look(a), "InRange");
    EXPECT_EQ(LockRig::look(b), "Targeting");

    rig.lock->NextTarget();   // past the end: back to the first
    rig.w.step();
    EXPECT_EQ(rig.lock->target.get(), &a->gameObject());
}

TEST(ReticleController, NextTargetWithOneEnemyStartsTheDelayOver) {
    LockRig rig;
    EnemyPlaneAI* ai = rig.enemy({0, 0, 60});
    rig.stepUntilTargeted();
    rig.w.run(0.8f);
    rig.lock->NextTarget();
    double chosen = rig.stepUntilTargeted();
    ASSERT_EQ(rig.lock->target.get(), &ai->gameObject());
    // This is about 1.3 s after the first choice, when a lock still pending from it would already
    // have fired, but only 0.5 s after the second.
    rig.w.run(0.5f);
    EXPECT_FALSE(rig.lock->targetLocked) << "the first candidate's pending lock was cancelled";
    while (!rig.lock->targetLocked && rig.w.world.time().time < chosen + 2) rig.w.step();
    EXPECT_NEAR(rig.w.world.time().time - chosen, 1.0, 1e-3);
}

TEST(ReticleController, AnyModeTriesOneCandidatePerFrame) {
    LockRig rig;
    rig.enemy({-10, 0, 60}, false);         // not in range
    rig.enemy({0, 0, -60});                 // in range but out of view
    EnemyPlaneAI* good = rig.enemy({10, 0, 60});
    // Called before counting, so the frame that settles what is in view is not included in the 3
    // expected below.
    rig.begin();
    int frames = 0;
    while (!rig.lock->target && frames < 10) {
        rig.w.step();
        ++frames;
    }
    EXPECT_EQ(rig.lock->target.get(), &good->gameObject());
    EXPECT_EQ(frames, 3) << "index 0 fails on the first frame, index 1 on the second, index 2 is chosen on the third";
    EXPECT_EQ(rig.lock->targetIndex, 2);
}

TEST(ReticleController, DestroyedTargetStartsANewSearch) {
    LockRig rig;
    EnemyPlaneAI* a = rig.enemy({-10, 0, 60});
    EnemyPlaneAI* b = rig.enemy({10, 0, 60});
    rig.stepUntilTargeted();
    rig.w.run(1.1f);
    ASSERT_EQ(rig.lock->GetTarget(), &a->gameObject());
    // The controller is not told; it has to notice that its target is gone and search again, with
    // a new delay before the next lock.
    rig.w.world.destroy(&a->gameObject());
    rig.w.step();
    rig.stepUntilTargeted();
    EXPECT_EQ(rig.lock->target.get(), &b->gameObject());
    EXPECT_FALSE(rig.lock->targetLocked);
}

TEST(ReticleController, ChosenTargetIsKeptWhenANearerEnemyAppears) {
    LockRig rig(ReticleController::TargetMode::nearest);
    EnemyPlaneAI* far = rig.enemy({0, 0, 90});
    rig.stepUntilTargeted();
    ASSERT_EQ(rig.lock->target.get(), &far->gameObject());
    // Three times nearer than the held target, yet distance counts only while choosing and not
    // once a target is held.
    rig.enemy({0, 0, 30});
    rig.w.step(5);
    EXPECT_EQ(rig.lock->target.get(), &far->gameObject());
}

TEST(ReticleController, NearestModePicksTheNearestInsideItsDistancesQuietly) {
    LockRig rig(ReticleController::TargetMode::nearest);
    // With limits of 10 and 100, the enemies at 8 and 150 fall outside. The one at 20 is not
    // marked in range, which leaves those at about 80.2 and 40.3, and the second wins.
    rig.lock->maxTargetDistance = 100;
    rig.lock->minTargetDistance = 10;
    rig.enemy({0, 0, 8});                    // too near
    EnemyPlaneAI* far = rig.enemy({0, 5, 80});
    EnemyPlaneAI* mid = rig.enemy({5, 0, 40});
    rig.enemy({0, 0, 150});                  // beyond the maximum
    rig.enemy({0, 0, 20}, false);            // nearest, but not in range
    rig.stepUntilTargeted();
    EXPECT_EQ(rig.lock->target.get(), &mid->gameObject());
    EXPECT_EQ(rig.lock->reference.get(), &rig.player->transform()) << "distances are measured from the player's jet";
    EXPECT_EQ(rig.w.count("Beep"), 0) << "no targeting sound in nearest mode";
    EXPECT_EQ(LockRig::look(mid), "InRange") << "no targeting look in nearest mode";
    EXPECT_EQ(LockRig::look(far), "InRange");
    rig.w.run(1.1f);
    EXPECT_EQ(rig.lock->GetTarget(), &mid->gameObject());
    // Nearest mode skips the targeting look and sound, but the locked look still appears once the
    // delay is over.
    EXPECT_EQ(LockRig::look(mid), "Locked");
}

TEST(ReticleController, DeactivateHidesTheCurrentReticle) {
    LockRig rig;
    EnemyPlaneAI* ai = rig.enemy({0, 0, 60});
    rig.stepUntilTargeted();
    ASSERT_TRUE(ai->playerFighterReticle->activeSelf());
    rig.lock->Deactivate();
    // No step in between: the reticle is hidden by the call itself.
    EXPECT_FALSE(ai->playerFighterReticle->activeSelf());
}

// A jet that is shot down stops the lock at once: the target goes, no other enemy is chosen, and no
// targeting or lock tone plays while the flight winds down.
TEST(ReticleController, AShotDownJetLocksNothing) {
    struct Case {
        const char* what;
        void (*down)(PlayerPlaneControl&);
    };
    // Two ways for a jet to be down: its object is inactive, or it is still active with no health
    // left. Each must stop the lock by itself.
    for (Case c : {Case{"deactivated", [](PlayerPlaneControl& p) { p.gameObject().setActive(false); }},
                   Case{"health at 0", [](PlayerPlaneControl& p) { p.healthScript->health = 0; }}}) {
        LockRig rig;
        // The second case writes through healthScript, so the jet needs one before the search
        // starts.
        rig.player->healthScript = rig.player->gameObject().addComponent<HealthScript>();
        EnemyPlaneAI* first = rig.enemy({0, 0, 60});
        rig.stepUntilTargeted();
        rig.w.run(1.1f);
        ASSERT_TRUE(rig.lock->targetLocked) << c.what;
        ASSERT_EQ(rig.w.count("Tone"), 1) << c.what;
        // Added once the first enemy is locked, in range and ahead of the camera, so the search
        // would have another candidate if it went on.
        EnemyPlaneAI* second = rig.enemy({10, 0, 80});

        c.down(*rig.player);
        rig.w.step();
        EXPECT_FALSE(rig.lock->targetLocked) << c.what;
        EXPECT_FALSE(rig.lock->target) << c.what;
        EXPECT_EQ(rig.w.count("Tone"), 0) << c.what << ": the lock tone is cut off";
        // Longer than the 1 s lock delay and the 2 s life of a sound together, so the beep from
        // the first choice has gone and a search still running would have had time to lock again.
        rig.w.run(3);
        EXPECT_FALSE(rig.lock->target) << c.what << ": no new candidate while the jet is down";
        EXPECT_EQ(rig.w.count("Beep"), 0) << c.what << ": no targeting sound";
        EXPECT_EQ(rig.w.count("Tone"), 0) << c.what << ": no lock tone";
        EXPECT_EQ(LockRig::look(first), "InRange") << c.what;
        EXPECT_EQ(LockRig::look(second), "InRange") << c.what;
    }
}

// --- the reticle itself

TEST(Reticle, ScalesWithDistanceFromTheCameraAndFacesIt) {
    struct Case {
        float distance, scale;
    };
    // The scale is the distance divided by 500: 4000 gives 8 and 250 gives 0.5. At 10 units that
    // would be 0.02, but 0.125 is expected, so a close reticle does not shrink to nothing.
    for (Case c : {Case{4000, 8}, Case{10, 0.125f}, Case{250, 0.5f}, Case{500, 1}}) {
        CombatWorld w;
        GameObject* cam = w.world.createObject("Main Camera");
        // The reticle shares the camera's x and y, so its z is exactly the distance between them.
        cam->transform().setPosition({3, 4, 0});
        GameObject* reticle = w.world.createObject("Reticle");
        reticle->transform().setPosition({3, 4, c.distance});
        reticle->addComponent<Reticle>();
        w.step();
        EXPECT_NEAR(reticle->transform().localScale().x, c.scale, 1e-4f * c.scale) << c.distance;
        EXPECT_EQ(reticle->transform().localScale().x, reticle->transform().localScale().z);
        Vec3 toCamera = glm::normalize(cam->transform().position() - reticle->transform().position());
        EXPECT_NEAR(glm::dot(reticle->transform().forward(), toCamera), 1, 1e-5f) << c.distance;
    }
}

TEST(RangeController, MarksEnemiesEnteringAndLeavingItsVolume) {
    LockRig rig;
    EnemyPlaneAI* ai = rig.enemy({0, 0, 500}, false);
    EnemyPlaneAI* other = rig.enemy({0, 0, 500}, false);
    ai->gameObject().addComponent<engine::SphereCollider>()->radius = 1;
    // This enemy has the same collider and follows the same path into the volume, so the tag is
    // what sets it apart.
    other->gameObject().tag = "Untagged";
    other->gameObject().addComponent<engine::SphereCollider>()->radius = 1;
    GameObject* volume = rig.w.world.createObject("Range", &rig.player->transform());
    volume->transform().setLocalPosition({0, 0, 50});
    auto* box = volume->addComponent<engine::BoxCollider>();
    box->isTrigger = true;
    // Centred 50 ahead of the jet and 60 long, the box covers z 20 to 80 and 10 units to each
    // side. The enemies start at 500, outside it, and 40 is inside.
    box->size = {20, 20, 60};
    volume->addComponent<RangeController>();
    rig.w.step();
    EXPECT_FALSE(ai->inRange);

    ai->transform().setPosition({0, 0, 40});
    other->transform().setPosition({0, 0, 40});
    rig.w.step();
    EXPECT_TRUE(ai->inRange);
    EXPECT_TRUE(ai->playerFighterReticle->activeSelf());
    EXPECT_FALSE(other->inRange) << "only objects tagged enemy count";

    ai->transform().setPosition({0, 0, 300});
    rig.w.step();
    EXPECT_FALSE(ai->inRange);
    EXPECT_FALSE(ai->playerFighterReticle->activeSelf());
}

TEST(RangeController, LetsGoOfEveryEnemyInsideWhenTheJetGoesDown) {
    LockRig rig;
    EnemyPlaneAI* ai = rig.enemy({0, 0, 500}, false);
    ai->gameObject().addComponent<engine::SphereCollider>()->radius = 1;
    // Stays at 400 throughout and is never in the volume, to show that neither letting go nor
    // marking again touches enemies outside.
    EnemyPlaneAI* outside = rig.enemy({0, 0, 400}, false);
    outside->gameObject().addComponent<engine::SphereCollider>()->radius = 1;
    GameObject* volume = rig.w.world.createObject("Range", &rig.player->transform());
    volume->transform().setLocalPosition({0, 0, 50});
    auto* box = volume->addComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {20, 20, 60};
    volume->addComponent<RangeController>();
    rig.w.step();
    ai->transform().setPosition({0, 0, 40});
    rig.w.step();
    ASSERT_TRUE(ai->inRange);
    ASSERT_TRUE(ai->playerFighterReticle->activeSelf());

    // Deactivating a volume sends no exit events; the volume itself lets go.
    rig.player->gameObject().setActive(false);
    // Checked before any step, so the release has to happen during setActive(false) itself.
    EXPECT_FALSE(ai->inRange);
    EXPECT_FALSE(ai->playerFighterReticle->activeSelf());
    EXPECT_FALSE(outside->inRange);
    rig.w.step();
    EXPECT_FALSE(ai->inRange);

    // Back in play, the volume marks what is inside it again.
    rig.player->gameObject().setActive(true);
    // Position 41 is still within the box's 20 to 80, so one step is enough for the enemy to be
    // marked again.
    ai->transform().setPosition({0, 0, 41});
    rig.w.step();
    EXPECT_TRUE(ai->inRange);
    EXPECT_FALSE(outside->inRange);
}

}  // namespace

}  // namespace target_lock_test
}  // namespace
