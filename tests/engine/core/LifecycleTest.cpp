/*
 * Runs small worlds frame by frame and checks what the engine calls on components, and when.
 * Probes write each step to one shared journal, and take() reads and empties it, so each
 * expectation covers only what happened since the last take. Other tests cover destruction,
 * searching, messages and scene loads through references and lookups. The transform tests check
 * that positions follow every change higher up, and the last test compares random streams drawn in
 * lockstep.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CoreTestComponents.h"
#include "engine/core/Json.h"

namespace {
namespace lifecycle_test {

using engine::GameObject;
using engine::Ref;
using engine::World;

namespace {

constexpr float kDt = 1.0f / 60;

// Copies the journal before clearing it, because journal() returns a reference to the shared list.
// Also called for its clearing alone, to drop what setup or an earlier test left.
std::vector<std::string> take() {
    auto j = ProbeComponent::journal();
    ProbeComponent::journal().clear();
    return j;
}

// The label is set only after addComponent() has run awake and onEnable, so in an active world
// those two are noted as "probe:" and later steps under the given name.
ProbeComponent* addProbe(World& w, const std::string& name) {
    GameObject* o = w.createObject(name);
    auto* p = o->addComponent<ProbeComponent>();
    p->label = name;
    return p;
}

TEST(Lifecycle, StepsRunInOrderAcrossFrames) {
    World w;
    // The journal outlives each test, so leftovers must go before the probe is made.
    take();
    addProbe(w, "a");
    // awake and onEnable at creation, start before the first update, then update and lateUpdate.
    EXPECT_EQ(take(), (std::vector<std::string>{"probe:awake", "probe:onEnable"}));
    w.step(kDt);
    EXPECT_EQ(take(), (std::vector<std::string>{"a:start", "a:update", "a:lateUpdate"}));
    w.step(kDt);
    EXPECT_EQ(take(), (std::vector<std::string>{"a:update", "a:lateUpdate"}));
}

TEST(Lifecycle, InactiveObjectsRunNothingAndWakeWhenActivated) {
    World w;
    GameObject* parent = w.createObject("parent");
    parent->setActive(false);
    GameObject* child = w.createObject("child", &parent->transform());
    take();
    auto* p = child->addComponent<ProbeComponent>();
    // Set while the object is still asleep, so here even awake is noted under the new name.
    p->label = "child";
    EXPECT_TRUE(take().empty()) << "no awake while the hierarchy is inactive";
    w.step(kDt);
    EXPECT_TRUE(take().empty());
    parent->setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"child:awake", "child:onEnable"}));
    w.step(kDt);
    EXPECT_EQ(take(), (std::vector<std::string>{"child:start", "child:update", "child:lateUpdate"}));
    parent->setActive(false);
    EXPECT_EQ(take(), (std::vector<std::string>{"child:onDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // Switching the parent off leaves the child's own flag alone; only its state in the hierarchy
    // changes.
    EXPECT_TRUE(child->activeSelf());
}

TEST(Lifecycle, DisabledComponentStartsOnlyOnceEnabled) {
    World w;
    auto* p = addProbe(w, "d");
    p->setEnabled(false);
    // Drops the steps of creation and of disabling, so that the journal shows just what the two
    // frames add.
    take();
    w.step(kDt);
    w.step(kDt);
    EXPECT_TRUE(take().empty());
    p->setEnabled(true);
    w.step(kDt);
    // No second awake: that ran at creation, and enabling brings onEnable and the start that was
    // still due.
    EXPECT_EQ(take(), (std::vector<std::string>{"d:onEnable", "d:start", "d:update", "d:lateUpdate"}));
}

TEST(Lifecycle, DestructionHappensAtTheEndOfTheFrameAndReferencesReadNone) {
    World w;
    auto* p = addProbe(w, "victim");
    GameObject* child = w.createObject("kid", &p->transform());
    Ref<GameObject> ref(&p->gameObject());
    Ref<GameObject> kidRef(child);
    Ref<ProbeComponent> compRef(p);
    w.step(kDt);
    take();
    // Only marks the object; the step below removes it at the end of its frame.
    w.destroy(&p->gameObject());
    EXPECT_TRUE(ref) << "still readable until the end of the frame";
    EXPECT_TRUE(ref->destroyRequested());
    w.step(kDt);
    auto j = take();
    // Only the last entry is checked, as the object is still alive during this frame and may note
    // other steps first.
    EXPECT_EQ(j.back(), "victim:onDestroy");
    EXPECT_FALSE(ref);
    EXPECT_FALSE(kidRef) << "children go with their parent";
    EXPECT_FALSE(compRef);
    EXPECT_EQ(w.find("victim"), nullptr);
    EXPECT_EQ(w.find("kid"), nullptr);
}

TEST(Lifecycle, DelayedDestructionFollowsGameTime) {
    World w;
    auto* p = addProbe(w, "timed");
    Ref<GameObject> ref(&p->gameObject());
    w.destroy(&p->gameObject(), 0.5f);
    int frames = 0;
    // The cap ends the loop with a failed count instead of a hang if the object never goes.
    while (ref && frames < 100) {
        w.step(0.1f);
        ++frames;
    }
    // Frame 0 is at time 0; the object goes at the end of the frame whose time reaches 0.5.
    EXPECT_EQ(frames, 6);
    // The tolerance allows for rounding in the sum of the 0.1 steps.
    EXPECT_GE(w.time().time, 0.5 - 1e-6);
}

TEST(Lifecycle, SearchByNameAndTagSeesActiveObjectsOnly) {
    World w;
    GameObject* a = w.createObject("Target");
    a->tag = "enemy";
    GameObject* b = w.createObject("Other");
    b->tag = "enemy";
    GameObject* c = w.createObject("Hidden");
    c->tag = "enemy";
    c->setActive(false);
    EXPECT_EQ(w.find("Target"), a);
    EXPECT_EQ(w.find("Hidden"), nullptr);
    // findAny() takes inactive objects as well, which find() passes over.
    EXPECT_EQ(w.findAny("Hidden"), c);
    EXPECT_EQ(w.findWithTag("enemy"), a);
    // Both active objects in the order they were created; the hidden one has the tag but is left
    // out.
    EXPECT_EQ(w.findGameObjectsWithTag("enemy"), (std::vector<GameObject*>{a, b}));
}

TEST(Lifecycle, SendMessageCallsByNameWithAndWithoutArgument) {
    World w;
    auto* p = addProbe(w, "m");
    EXPECT_TRUE(p->gameObject().sendMessage("tick"));
    // The argument travels as a pointer to JSON; leaving it out calls a method that takes none.
    engine::Json five = 5;
    EXPECT_TRUE(p->gameObject().sendMessage("add", &five));
    // One from tick and five from add.
    EXPECT_EQ(p->counter, 6);
    EXPECT_FALSE(p->gameObject().sendMessage("noSuchMethod"));
    p->gameObject().setActive(false);
    EXPECT_FALSE(p->gameObject().sendMessage("tick")) << "inactive objects receive nothing";
    EXPECT_EQ(p->counter, 6);
}

TEST(Lifecycle, SurvivorsOfASceneLoadKeepTheirState) {
    World w;
    auto* keep = addProbe(w, "keeper");
    w.dontDestroyOnLoad(&keep->gameObject());
    addProbe(w, "dropped");
    // A value no fresh probe would have, so finding it after the load shows the component was kept
    // and not built again.
    keep->counter = 42;
    w.loadSceneFromJson(engine::Json::parse(R"({"name": "Next", "objects": [{"name": "fresh"}]})"), "next.json");
    // No step() comes in between: the load has taken effect by the time the call returns.
    EXPECT_EQ(w.sceneName(), "Next");
    EXPECT_EQ(w.find("dropped"), nullptr);
    ASSERT_NE(w.find("keeper"), nullptr);
    EXPECT_EQ(w.find("keeper")->getComponent<ProbeComponent>()->counter, 42);
    EXPECT_NE(w.find("fresh"), nullptr);
}

TEST(Lifecycle, TransformsCombineWithParents) {
    World w;
    GameObject* parent = w.createObject("p");
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setEulerAngles({0, 90, 0});
    GameObject* child = w.createObject("c", &parent->transform());
    child->transform().setLocalPosition({0, 0, 5});
    // The parent faces +x, so the child's local forward offset lands along +x.
    engine::Vec3 p = child->transform().position();
    // The parent's x of 10 plus the child's offset of 5.
    EXPECT_NEAR(p.x, 15, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    child->transform().setPosition({10, 0, -3});
    // With the parent turned 90 degrees about y, its local +x points along world -z, so 3 units
    // towards -z from the parent read as a local x of 3.
    EXPECT_NEAR(child->transform().localPosition().x, 3, 1e-4);
    EXPECT_NEAR(child->transform().eulerAngles().y, 90, 1e-3);
}

// World values are kept between changes: every way of moving a transform, or one above it, must
// show in what its children and grandchildren read next.
TEST(Lifecycle, KeptWorldValuesFollowEveryChangeAbove) {
    World w;
    GameObject* top = w.createObject("top");
    GameObject* mid = w.createObject("mid", &top->transform());
    GameObject* leaf = w.createObject("leaf", &mid->transform());
    GameObject* other = w.createObject("other");
    mid->transform().setLocalPosition({0, 0, 1});
    leaf->transform().setLocalPosition({0, 0, 1});
    engine::Transform& t = leaf->transform();
    auto near = [](engine::Vec3 a, engine::Vec3 b) { return glm::length(a - b) < 1e-4f; };
    EXPECT_TRUE(near(t.position(), {0, 0, 2}));

    struct Step { const char* name; std::function<void()> change; engine::Vec3 expect; };
    // Each step starts from where the one before left things, so the order matters. After the move
    // and turn the leaf is 2 units along +x from x = 5, at 7; doubling the scale makes that 4
    // units, at 9. Going under another keeps the world scale too, so the leaf stays 2 units from
    // mid. The last step passes false, which keeps mid's local values instead of its place:
    // without the other's height of 3, y falls back to 0.
    const Step steps[] = {
        {"top moves", [&] { top->transform().setPosition({5, 0, 0}); }, {5, 0, 2}},
        {"top turns", [&] { top->transform().setEulerAngles({0, 90, 0}); }, {7, 0, 0}},
        {"top scales", [&] { top->transform().setLocalScale({2, 2, 2}); }, {9, 0, 0}},
        {"top translates", [&] { top->transform().translate({0, 1, 0}); }, {9, 1, 0}},
        {"top turns in place", [&] { top->transform().rotate({0, -90, 0}); }, {5, 1, 4}},
        {"mid moves locally", [&] { mid->transform().setLocalPosition({0, 0, 0}); }, {5, 1, 2}},
        {"mid moves in the world", [&] { mid->transform().setPosition({0, 0, 0}); }, {0, 0, 2}},
        {"mid looks along +x", [&] { mid->transform().lookAt({10, 0, 0}); }, {2, 0, 0}},
        {"mid goes under another, keeping its place", [&] { mid->transform().setParent(&other->transform()); }, {2, 0, 0}},
        {"that other moves", [&] { other->transform().setPosition({0, 3, 0}); }, {2, 3, 0}},
        {"the old top moves: nothing follows", [&] { top->transform().setPosition({50, 0, 0}); }, {2, 3, 0}},
        {"mid goes to the root, as it is", [&] { mid->transform().setParent(nullptr, false); }, {2, 0, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        (void)t.position();   // read, so the kept value is what the change must replace
        s.change();
        EXPECT_TRUE(near(t.position(), s.expect)) << t.position().x << "," << t.position().y << "," << t.position().z;
        // What the leaf reads is what its parent's placement gives for its local position.
        EXPECT_TRUE(near(t.position(), mid->transform().transformPoint(t.localPosition())));
    }
}

TEST(Random, SameSeedSameStreamAndRangesHold) {
    engine::RandomSource a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        float x = a.range(-0.015f, 0.015f);
        EXPECT_EQ(x, b.range(-0.015f, 0.015f));
        EXPECT_GE(x, -0.015f);
        EXPECT_LE(x, 0.015f);
        int k = a.range(-2, 2);
        // The result is dropped; the draw keeps b level with a, or the comparison at the top of
        // the next round would fail.
        b.range(-2, 2);
        EXPECT_GE(k, -2);
        EXPECT_LT(k, 2) << "the upper bound is never drawn";
        if (c.nextU32() != a.nextU32()) differs = true;
        // Matches the draw a made in the condition above, for the same reason.
        b.nextU32();
    }
    EXPECT_TRUE(differs);
    // For whole numbers an empty range gives its lower bound, although the upper one is otherwise
    // excluded.
    EXPECT_EQ(a.range(3, 3), 3);
}

}  // namespace

}  // namespace lifecycle_test
}  // namespace
