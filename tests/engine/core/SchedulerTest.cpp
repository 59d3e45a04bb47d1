/*
 * Checks delayed calls, repeating calls and sequences against game time, which the tests move by
 * hand with World::step. Most tests put a ProbeComponent in a fresh World, ask for calls by method
 * name, step the clock and read the component's counter. The last ones look at the scheduler's own
 * bookkeeping, which must shrink when components die, calls are cancelled or a scene is replaced.
 * Calls asked for through probe() are counted from time 0, as its first frame has already run.
 */
#include <gtest/gtest.h>

#include "CoreTestComponents.h"
#include "engine/core/Json.h"

namespace {
namespace scheduler_test {

using engine::World;

namespace {

ProbeComponent* probe(World& w) {
    auto* p = w.createObject("s")->addComponent<ProbeComponent>();
    w.step(0.1f);   // frame 0 at time 0
    return p;
}
// Runs frames of dt until game time reaches t; returns the counter seen at each frame.
std::vector<int> runUntil(World& w, ProbeComponent* p, double t, float dt) {
    std::vector<int> seen;
    // The small allowance keeps the last frame from being lost to rounding: 0.1f is slightly more
    // than 0.1, so ten such steps come out just above 1.0.
    while (w.time().time + dt <= t + 1e-6) {
        w.step(dt);
        seen.push_back(p->counter);
    }
    return seen;
}

TEST(Scheduler, InvokeRunsOnceAfterItsDelayInGameTime) {
    World w;
    auto* p = probe(w);
    p->invoke("tick", 0.25f);
    auto seen = runUntil(w, p, 1.0, 0.1f);
    // Due at 0.25: the frames at 0.1 and 0.2 see nothing, the frame at 0.3 runs it, nothing more after.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST(Scheduler, RepeatingKeepsItsCadenceAndRateZeroRunsOnce) {
    struct Case { float delay, rate; double until; int expected; };
    const Case cases[] = {
        {0.0f, 0.15f, 1.55, 11},  // asked for at 0, first run at the next frame (0.05), then 0.2, ..., 1.55
        {0.5f, 0.0f, 3.0, 1},     // a period of 0 runs once
        {0.0f, 1.0f, 0.95, 1},
    };
    for (const auto& c : cases) {
        World w;
        auto* p = probe(w);
        // In the third case the first run comes at 0.05 and the next would be due at about 1.05,
        // past the end at 0.95, so one run is counted.
        p->invokeRepeating("tick", c.delay, c.rate);
        runUntil(w, p, c.until, 0.05f);
        EXPECT_EQ(p->counter, c.expected) << "delay " << c.delay << " rate " << c.rate;
    }
}

TEST(Scheduler, ARepeatAskedForDuringAFrameStaysEvenlySpacedFromItsFirstRun) {
    World w;
    auto* p = probe(w);
    p->invokeRepeating("tick", 0, 0.15f);
    std::vector<long> runs;
    for (int f = 0; f < 40; ++f) {
        int before = p->counter;
        w.step(1.0f / 60);
        if (p->counter != before) runs.push_back(w.time().frameCount);
    }
    ASSERT_GE(runs.size(), 4u);
    // A period of 0.15 s is nine frames of 1/60 s. Counting from the time of the request rather
    // than from the first run would make the first gap shorter than the others.
    for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i] - runs[i - 1], 9);
}

TEST(Scheduler, AtMostOneRunPerFrameForEachEntry) {
    World w;
    auto* p = probe(w);
    p->invokeRepeating("tick", 0, 0.1f);
    // The times below follow from this run at 0.35: the next is due at 0.45, so the frame at 0.40
    // runs nothing and the one at 0.45 does. At 0.80 the runs due at 0.55, 0.65 and 0.75 are all
    // late; one is made there and another in the tiny frame after it.
    w.step(0.35f);   // the first run, in a long frame; the cadence counts from here
    EXPECT_EQ(p->counter, 1);
    w.step(0.05f);
    EXPECT_EQ(p->counter, 1);
    w.step(0.05f);
    EXPECT_EQ(p->counter, 2);
    w.step(0.35f);   // a long frame later on: one run, and the missed ones catch up a frame at a time
    EXPECT_EQ(p->counter, 3);
    w.step(0.0001f);
    EXPECT_EQ(p->counter, 4);
}

TEST(Scheduler, CancelStopsEveryPendingCallOfThatName) {
    World w;
    auto* p = probe(w);
    p->invoke("tick", 0.2f);
    p->invokeRepeating("tick", 0.1f, 0.1f);
    p->invoke("add", 0.2f);   // another name survives (add with no argument is not callable: logged, skipped)
    EXPECT_TRUE(p->isInvoking("tick"));
    p->cancelInvoke("tick");
    EXPECT_FALSE(p->isInvoking("tick"));
    runUntil(w, p, 1.0, 0.1f);
    EXPECT_EQ(p->counter, 0);
}

TEST(Scheduler, ACallThatCancelsItsOwnNameEndsTheRepeat) {
    World w;
    auto* p = probe(w);
    p->invokeRepeating("tick", 0.1f, 0.1f);
    // Due between the third tick at 0.3 and a fourth at 0.4; with a rate of 0 it runs once. If the
    // repeat went on, the counter would be far above 3 by time 2.0.
    p->invokeRepeating("stopTicking", 0.35f, 0);
    runUntil(w, p, 2.0, 0.05f);
    EXPECT_EQ(p->counter, 3);   // 0.1, 0.2, 0.3
}

TEST(Scheduler, TimeScaleZeroStopsCallsAndDisabledComponentsStillGetThem) {
    World w;
    auto* p = probe(w);
    p->invoke("tick", 0.2f);
    p->setEnabled(false);
    w.time().timeScale = 0;
    // Twenty steps of 0.1 are ten times the delay, so a scheduler that counted unscaled time would
    // have fired.
    for (int i = 0; i < 20; ++i) w.step(0.1f);
    EXPECT_EQ(p->counter, 0) << "nothing fires while the clock stands still";
    w.time().timeScale = 1;
    for (int i = 0; i < 3; ++i) w.step(0.1f);
    EXPECT_EQ(p->counter, 1) << "calls keep firing on a disabled component";
}

TEST(Scheduler, DestroyedComponentsGetNoCallsAndTiesRunInRequestOrder) {
    World w;
    auto* a = w.createObject("a")->addComponent<ProbeComponent>();
    a->label = "a";
    auto* b = w.createObject("b")->addComponent<ProbeComponent>();
    b->label = "b";
    w.step(0.1f);
    ProbeComponent::journal().clear();
    // b asks first although a was created first, so the order of the ticks tells request order
    // from creation order.
    b->invoke("tick", 0.1f);
    a->invoke("tick", 0.1f);
    w.step(0.1f);
    std::vector<std::string> ticks;
    for (auto& e : ProbeComponent::journal())
        if (e.find(":tick") != std::string::npos) ticks.push_back(e);
    EXPECT_EQ(ticks, (std::vector<std::string>{"b:tick", "a:tick"}));
    a->invoke("tick", 0.1f);
    w.destroy(&a->gameObject());
    w.step(0.1f);
    w.step(0.1f);
    // Just b is read here, since a went with its destroyed object.
    EXPECT_EQ(b->counter, 1);
}

TEST(Scheduler, SequencesWaitInGameTimeAndStopWithTheirObject) {
    World w;
    auto* p = probe(w);
    std::vector<double> at;
    p->startSequence(engine::Sequence()
                         .then([&] { at.push_back(w.time().time); })
                         .wait(0.3f)
                         .then([&] { at.push_back(w.time().time); }));
    ASSERT_EQ(at.size(), 1u) << "the first step runs at once";
    runUntil(w, p, 1.0, 0.1f);
    ASSERT_EQ(at.size(), 2u);
    // The wait may end late by up to one frame of 0.1, as steps run on frames, but not early.
    EXPECT_NEAR(at[1] - at[0], 0.3, 0.1 + 1e-6);
    EXPECT_GE(at[1] - at[0], 0.3 - 1e-6);

    int steps = 0;
    // This sequence starts with a wait, so nothing has run when the object is switched off on the
    // next line.
    p->startSequence(engine::Sequence().wait(0.2f).then([&] { ++steps; }));
    p->gameObject().setActive(false);
    runUntil(w, p, 2.0, 0.1f);
    EXPECT_EQ(steps, 0) << "deactivating the object stops its sequences";
}

// Memory that belongs to destroyed components goes with them: a long session of spawning and
// destroying things that schedule calls must leave the scheduler as small as the live scene.
TEST(Scheduler, DestroyedComponentsLeaveNoBookkeepingBehind) {
    World w;
    auto* keeper = probe(w);
    keeper->invoke("tick", 0.5f);
    // The loop moves the clock by 2000 times 0.0002, or 0.4 s in all, so the keeper's call at 0.5
    // stays queued throughout and has to survive each sweep. The six frames after the loop carry
    // the time past 0.5.
    for (int round = 0; round < 2000; ++round) {
        auto* p = w.createObject("shortLived")->addComponent<ProbeComponent>();
        p->invoke("tick", 1000);                 // far in the future: still queued when it dies
        p->invokeRepeating("tick", 0, 0.1f);
        p->cancelInvoke("stopTicking");
        p->startSequence(engine::Sequence().wait(1000).then([] {}));
        w.step(0.0001f);
        w.destroy(&p->gameObject());
        w.step(0.0001f);
    }
    EXPECT_EQ(w.scheduler().trackedComponents(), 1u) << "only the keeper's book is left";
    EXPECT_EQ(w.scheduler().runningSequences(), 0u);
    // The rounds queue at least 4000 calls between them, so this bound fails if those of dead
    // components stay.
    EXPECT_LE(w.scheduler().pendingCount(), 512u) << "dead entries are swept as the queue grows";
    for (int i = 0; i < 6; ++i) w.step(0.1f);
    EXPECT_EQ(keeper->counter, 1) << "the live call survived every sweep";
}

TEST(Scheduler, CancelledCallsDoNotPileUpAndLiveOnesSurviveTheSweeps) {
    World w;
    std::vector<ProbeComponent*> live;
    for (int i = 0; i < 300; ++i) live.push_back(w.createObject("live")->addComponent<ProbeComponent>());
    w.step(0.1f);
    for (auto* p : live) p->invoke("tick", 0.5f);
    auto* churner = live.front();
    // No frame is stepped in this loop, so the cancelled calls must be cleared by the queueing and
    // cancelling themselves. The bound below is 856 entries against 5000 cancelled ones.
    for (int frame = 0; frame < 5000; ++frame) {
        churner->invoke("stopTicking", 1000);
        churner->cancelInvoke("stopTicking");
    }
    EXPECT_LE(w.scheduler().pendingCount(), 2 * 300u + 256u);
    EXPECT_FALSE(churner->isInvoking("stopTicking"));

    auto* quiet = w.createObject("quiet")->addComponent<ProbeComponent>();
    quiet->cancelInvoke("tick");
    quiet->cancelInvoke();
    // The 300 are the live components with a tick pending; quiet must not add one.
    EXPECT_EQ(w.scheduler().trackedComponents(), 300u) << "cancelling with nothing queued keeps nothing";

    for (int i = 0; i < 6; ++i) w.step(0.1f);
    for (auto* p : live) ASSERT_EQ(p->counter, 1) << "every live call ran once";
}

TEST(Scheduler, ASceneChangeSweepsTheOldScenesCalls) {
    World w;
    w.loadSceneFromJson(engine::Json::parse(R"({"name": "A", "objects": [{"name": "x", "components": {"ProbeComponent": {}}}]})"),
                        "A.json");
    auto* p = w.findAny("x")->getComponent<ProbeComponent>();
    for (int i = 0; i < 100; ++i) p->invoke("tick", 1000);
    EXPECT_EQ(w.scheduler().pendingCount(), 100u);
    // p belongs to the replaced scene and must not be used after this load. Its calls lay 1000 s
    // ahead, so they can leave the queue only by being swept.
    w.loadSceneFromJson(engine::Json::parse(R"({"name": "B", "objects": []})"), "B.json");
    EXPECT_EQ(w.scheduler().pendingCount(), 0u);
    EXPECT_EQ(w.scheduler().trackedComponents(), 0u);
}
}  // namespace

}  // namespace scheduler_test
}  // namespace
