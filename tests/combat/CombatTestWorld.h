// A small world for the combat and opponents tests: fixture templates and materials from
// tests/combat/fixtures, a player's jet that publishes itself without flying, and enemies built by
// code. Contacts can be delivered by hand (the rules of each component) or left to the physics.
#pragma once

#include <string>
#include <vector>

#include "combat/HealthScript.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "flight/PlayerPlaneControl.h"
#include "opponents/EnemyPlaneAI.h"
#include "TestPaths.h"

namespace combat_test {

constexpr float kDt = 1.0f / 60;

inline engine::WorldOptions fixtureOptions(std::uint64_t seed = 1) {
    engine::WorldOptions o;
    o.dataDir = std::string(testpaths::testDir()) + "/combat/fixtures";
    o.seed = seed;
    return o;
}

class CombatWorld {
public:
    explicit CombatWorld(std::uint64_t seed = 1) : world(fixtureOptions(seed)) {}

    engine::World world;

    engine::TemplateRef tpl(const std::string& name) { return engine::TemplateRef{world.loadTemplate(name)}; }

    // The player's jet, tagged "Player", with its health. Its PlayerPlaneControl is switched off so
    // it neither steers nor fires by itself; the statics that everyone aims at are set by hand.
    PlayerPlaneControl* makePlayer(const engine::Vec3& position = {0, 0, 0}, int health = 100) {
        engine::GameObject* jet = world.createObject("Player");
        jet->tag = "Player";
        jet->transform().setPosition(position);
        auto* h = jet->addComponent<HealthScript>();
        h->health = health;
        h->explosionFXTemplate = tpl("Blast");
        h->smoke = tpl("Puff");
        auto* control = jet->addComponent<PlayerPlaneControl>();
        control->setEnabled(false);
        control->healthScript = h;
        control->missileCount = 5;
        PlayerPlaneControl::_instance = control;
        PlayerPlaneControl::playerTransform = &jet->transform();
        return control;
    }

    // An enemy as the templates build one: tagged "enemy", its EnemyPlaneAI (switched off unless
    // flying is asked for) and HealthScript on the same object.
    engine::GameObject* makeEnemy(EnemyType type = EnemyType::F17, int health = 100, const engine::Vec3& position = {0, 0, 0},
                                  bool flying = false) {
        engine::GameObject* e = world.createObject("Enemy");
        e->tag = "enemy";
        e->transform().setPosition(position);
        auto* ai = e->addComponent<EnemyPlaneAI>();
        ai->enemyType = type;
        ai->setEnabled(flying);
        auto* h = e->addComponent<HealthScript>();
        h->health = health;
        h->smoke = tpl("Puff");
        h->explosionFXTemplate = tpl("Blast");
        return e;
    }

    engine::GameObject* makeTagged(const std::string& name, const std::string& tag, const engine::Vec3& position = {0, 0, 0}) {
        engine::GameObject* o = world.createObject(name);
        o->tag = tag;
        o->transform().setPosition(position);
        return o;
    }

    // Live objects of that name (copies keep their template's name), destroyed ones excluded.
    std::vector<engine::GameObject*> named(const std::string& name) const {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* o : world.objects())
            if (o->name == name && o->isAlive() && !o->destroyRequested()) out.push_back(o);
        return out;
    }
    int count(const std::string& name) const { return static_cast<int>(named(name).size()); }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step(kDt);
    }
    // Frames until game time has moved on by at least `seconds`.
    void run(float seconds) {
        double end = world.time().time + seconds - 1e-6;
        while (world.time().time < end) world.step(kDt);
    }

    // A collision as the physics reports it: every component of `target` hears that `other` touched it.
    static void touch(engine::GameObject& target, engine::GameObject& other) {
        engine::Collision c;
        c.gameObject = &other;
        for (const auto& comp : target.components()) comp->onCollisionEnter(c);
    }
    // Both sides of one collision.
    static void collide(engine::GameObject& a, engine::GameObject& b) {
        touch(a, b);
        touch(b, a);
    }

    int pref(const std::string& key) { return world.prefs().getInt(key, 0); }
};

}  // namespace combat_test
