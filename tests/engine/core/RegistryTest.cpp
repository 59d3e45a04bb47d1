// The names registry: every registered type resolves by name and by type whatever the order of
// start-up, derived types carry their base's names, and every scene and template of the game names
// only components that are registered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace {
namespace registry_test {

using engine::TypeInfo;
using engine::typeInfoOf;

namespace {

// Registered below in the reverse order (derived first): the base must be built on demand.
class RegistryBase : public engine::Component {
public:
    float a = 1;
    void poke() {}
};
KESTRAVA_COMPONENT(RegistryBase, fields(a), methods(poke))

class RegistryDerived : public RegistryBase {
public:
    int b = 2;
    void update() override {}
};
KESTRAVA_COMPONENT_DERIVED(RegistryDerived, RegistryBase, fields(b))

KESTRAVA_REGISTER(RegistryDerived)
KESTRAVA_REGISTER(RegistryBase)

// Asked for while this file's statics are set up, which may be before the engine's own files
// registered their types.
const TypeInfo& earlyBox = typeInfoOf<engine::BoxCollider>();

std::vector<std::string> fieldNames(const TypeInfo& t) { return t.fieldNames(); }

TEST(Registry, EveryRegisteredTypeResolvesByNameAndByType) {
    const auto all = engine::registry::all();
    ASSERT_GT(all.size(), 60u);   // the engine's components and the game's
    for (const TypeInfo* t : all) {
        SCOPED_TRACE(t->name);
        EXPECT_EQ(engine::registry::find(t->name), t);
        EXPECT_EQ(engine::registry::find(t->type), t);
        if (t->base) {
            EXPECT_TRUE(t->isA(*t->base));
            for (const auto& f : t->base->fields) EXPECT_NE(t->findField(f.name), nullptr) << f.name;
            for (const auto& m : t->base->methods) EXPECT_NE(t->findMethod(m.name), nullptr) << m.name;
        }
        if (t->create) {
            auto made = t->create();
            ASSERT_NE(made, nullptr);
            const auto& madeObject = *made;   // typeid of a plain reference: no call inside it
            EXPECT_EQ(engine::registry::find(typeid(madeObject)), t) << "create() makes another type";
            auto copy = t->clone(*made);
            ASSERT_NE(copy, nullptr);
            const auto& copyObject = *copy;
            EXPECT_EQ(std::type_index(typeid(copyObject)), std::type_index(typeid(madeObject)));
        }
    }
}

TEST(Registry, ADerivedTypeReadsItsBaseWhateverTheOrderOfRegistration) {
    const TypeInfo& derived = typeInfoOf<RegistryDerived>();
    EXPECT_EQ(derived.base, &typeInfoOf<RegistryBase>());
    EXPECT_EQ(fieldNames(derived), (std::vector<std::string>{"a", "b"}));
    EXPECT_NE(derived.findMethod("poke"), nullptr);
    EXPECT_TRUE(derived.hasUpdate);
    EXPECT_FALSE(typeInfoOf<RegistryBase>().hasUpdate);

    EXPECT_EQ(&earlyBox, &typeInfoOf<engine::BoxCollider>());
    EXPECT_EQ(earlyBox.base, &typeInfoOf<engine::Collider>());
    EXPECT_EQ(fieldNames(earlyBox), (std::vector<std::string>{"isTrigger", "center", "size"}));
    EXPECT_EQ(engine::registry::find("BoxCollider"), &earlyBox);
}

TEST(Registry, EverySceneAndTemplateOfTheGameLoads) {
    engine::World w;
    // A component missing from the registry fails the load with "unknown component".
    for (const std::string& scene : w.buildScenes()) {
        SCOPED_TRACE(scene);
        EXPECT_NO_THROW(w.loadSceneNow(scene));
    }
    int templates = 0;
    for (const auto& entry : std::filesystem::directory_iterator(w.options().dataDir + "/templates")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_NO_THROW(EXPECT_NE(w.loadTemplate(entry.path().stem().string()), nullptr));
        ++templates;
    }
    EXPECT_GT(templates, 10);
}

}  // namespace

}  // namespace registry_test
}  // namespace
