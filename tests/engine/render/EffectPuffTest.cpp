/*
 * Plays one puff through its one-second life in quarter-second steps, checking size, opacity,
 * height and turn against values linear in its age, then that a pause holds it and that its end
 * removes it.
 */
#include <gtest/gtest.h>

#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "engine/render/EffectPuff.h"
#include "engine/render/MeshRenderer.h"

namespace {
namespace effect_puff_test {

using engine::World;

namespace {

TEST(EffectPuff, GrowsRisesFadesAndGoes) {
    World w;
    w.loadSceneFromJson(engine::Json::parse(R"({"objects": [
        {"name": "Puff", "position": [0, 10, 0], "components": {
            "MeshRenderer": {"mesh": "sphere", "tint": [1, 1, 1, 0.8]},
            "EffectPuff": {"startScale": 1, "endScale": 3, "lifetime": 1, "rise": 2, "spin": 90}},
         "children": [{"name": "Core", "components": {"MeshRenderer": {"mesh": "sphere", "tint": [1, 0.5, 0, 1]}}}]}
    ]})"), "puff.json");
    engine::GameObject* puff = w.findAny("Puff");
    auto* outer = puff->getComponent<engine::MeshRenderer>();
    auto* core = w.findAny("Core")->getComponent<engine::MeshRenderer>();
    // Checked instead of the raw pointers at the end, since those must not be followed once the
    // puff is gone.
    engine::Ref<engine::GameObject> ref(puff);

    w.step(0.25f);   // a quarter of the lifetime
    // 1 + (3 - 1) * 0.25 = 1.5.
    EXPECT_NEAR(puff->transform().localScale().x, 1.5f, 1e-5f);
    // The fade scales the tint's own alpha: 0.8 * (1 - 0.25) = 0.6.
    EXPECT_NEAR(outer->tint.w, 0.6f, 1e-5f);
    w.step(0.25f);   // half
    EXPECT_NEAR(puff->transform().localScale().y, 2, 1e-5f);
    EXPECT_NEAR(outer->tint.w, 0.4f, 1e-5f);
    EXPECT_NEAR(core->tint.w, 0.5f, 1e-5f) << "children fade with it";
    EXPECT_NEAR(puff->transform().position().y, 11, 1e-4f);
    EXPECT_NEAR(puff->transform().eulerAngles().y, 45, 1e-3f);

    w.time().timeScale = 0;   // paused game time: the puff waits
    // Counted, these two steps would complete the lifetime.
    w.step(0.25f);
    w.step(0.25f);
    EXPECT_NEAR(puff->transform().localScale().z, 2, 1e-5f);
    w.time().timeScale = 1;
    // Age 0.75, so still there.
    w.step(0.25f);
    EXPECT_TRUE(ref);
    w.step(0.25f);
    EXPECT_FALSE(ref) << "removed once its lifetime is over";
}

}  // namespace

}  // namespace effect_puff_test
}  // namespace
