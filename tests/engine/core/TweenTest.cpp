#include <gtest/gtest.h>

#include "CoreTestComponents.h"
#include "engine/tween/Tween.h"

namespace {
namespace tween_test {

using engine::Ease;
using engine::TweenArgs;
using engine::Vec3;
using engine::World;

namespace {

TweenArgs linear(float time, float delay = 0, std::string onComplete = "") {
    TweenArgs a;
    a.time = time;
    a.delay = delay;
    a.easeType = Ease::linear;
    a.isLocal = true;
    a.onComplete = std::move(onComplete);
    return a;
}

TEST(Tween, MovesLinearlyAndCallsItsCompletionByName) {
    World w;
    auto* p = w.createObject("m")->addComponent<ProbeComponent>();
    w.tweens().moveTo(p->gameObject(), {10, 0, 0}, linear(1.0f, 0, "tick"));
    std::vector<float> xs;
    for (int i = 0; i < 12; ++i) {
        w.step(0.1f);
        xs.push_back(p->transform().localPosition().x);
    }
    // The first frame applies the start value; completion is seen one frame after the end.
    EXPECT_NEAR(xs[0], 0, 1e-5);
    EXPECT_NEAR(xs[5], 5, 1e-4);
    EXPECT_NEAR(xs[10], 10, 1e-4);
    EXPECT_EQ(p->counter, 1);
}

TEST(Tween, ANewTweenOfTheSameKindReplacesTheOldWhoseCompletionNeverRuns) {
    World w;
    auto* p = w.createObject("r")->addComponent<ProbeComponent>();
    w.tweens().moveTo(p->gameObject(), {10, 0, 0}, linear(1.0f, 0, "tick"));
    w.step(0.1f);
    w.step(0.1f);
    w.tweens().moveTo(p->gameObject(), {0, 5, 0}, linear(0.2f, 0, "stopTicking"));
    w.tweens().scaleTo(p->gameObject(), {2, 2, 2}, linear(0.2f));   // another kind runs alongside
    for (int i = 0; i < 20; ++i) w.step(0.1f);
    EXPECT_EQ(p->counter, 0) << "the replaced tween's completion never ran";
    EXPECT_NEAR(p->transform().localPosition().y, 5, 1e-4);
    EXPECT_NEAR(p->transform().localScale().x, 2, 1e-4);
}

TEST(Tween, AnIdenticalRequestIsDroppedSoOneTweenRunsToItsEnd) {
    World w;
    auto* p = w.createObject("i")->addComponent<ProbeComponent>();
    int frames = 0;
    // Asked for every frame, as the player's levelling does.
    while (p->counter == 0 && frames < 100) {
        w.tweens().moveTo(p->gameObject(), {4, 0, 0}, linear(0.5f, 0, "tick"));
        w.step(0.1f);
        ++frames;
    }
    EXPECT_EQ(p->counter, 1);
    EXPECT_EQ(frames, 6);
}

TEST(Tween, StopEndsAllTweensWithoutCompletionAndTimeScaleZeroFreezes) {
    World w;
    auto* p = w.createObject("s")->addComponent<ProbeComponent>();
    w.tweens().moveTo(p->gameObject(), {10, 0, 0}, linear(1.0f, 0, "tick"));
    w.tweens().rotateTo(p->gameObject(), {0, 90, 0}, linear(1.0f, 0, "tick"));
    w.step(0.1f);
    w.step(0.1f);
    w.time().timeScale = 0;
    w.step(0.1f);   // the step already taken is applied, then nothing moves
    float frozen = p->transform().localPosition().x;
    for (int i = 0; i < 5; ++i) w.step(0.1f);
    EXPECT_FLOAT_EQ(p->transform().localPosition().x, frozen);
    w.time().timeScale = 1;
    w.tweens().stop(p->gameObject());
    for (int i = 0; i < 20; ++i) w.step(0.1f);
    EXPECT_EQ(p->counter, 0);
    EXPECT_FLOAT_EQ(p->transform().localPosition().x, frozen);
}

TEST(Tween, RotationTakesTheShortWayPerAxisAndDelaysCount) {
    World w;
    auto* p = w.createObject("rot")->addComponent<ProbeComponent>();
    p->transform().setLocalEulerAngles({0, 350, 0});
    w.tweens().rotateTo(p->gameObject(), {0, 10, 0}, linear(1.0f, 0.3f));
    w.step(0.1f);
    w.step(0.1f);
    EXPECT_NEAR(p->transform().localEulerAngles().y, 350, 1e-3) << "still in its delay";
    for (int i = 0; i < 8; ++i) w.step(0.1f);
    float y = p->transform().localEulerAngles().y;
    EXPECT_TRUE(y > 350 || y < 10) << "went forward through 0, not back: " << y;
    for (int i = 0; i < 10; ++i) w.step(0.1f);
    EXPECT_NEAR(p->transform().localEulerAngles().y, 10, 1e-3);
}

}  // namespace

}  // namespace tween_test
}  // namespace
