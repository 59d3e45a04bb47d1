/*
 * Checks how materials and textures are loaded from JSON and PNG files, and what the error text
 * says when that data is bad. A test typically writes a small folder through DataDir, builds a
 * World on its options, and asks the world's assets for a Material by name. The World is declared
 * after the folder, so it is destroyed first and the files exist for as long as it does. The last
 * test uses a default World instead and so reads the game's own data.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <stb_image_write.h>

#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace {
namespace material_test {

using engine::Json;
using engine::Material;
using engine::World;

namespace {

// A throwaway data folder holding the given files.
struct DataDir {
    // The process id and the running test's name make up the folder name, so test processes
    // running side by side do not share files. Two of these alive at once in one test would share
    // a folder, which is why materialError builds and drops one per call.
    std::filesystem::path root;
    using Files = std::map<std::string, std::string>;
    explicit DataDir(const Files& files) {
        root = std::filesystem::temp_directory_path() /
               ("kestrava-materials-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A folder left by an earlier run that died would add its own files to the load, and one
        // stray bad file is enough to fail every material.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        for (const auto& [name, text] : files) {
            auto p = root / name;
            // Names such as "materials/base.json" carry a subfolder, and opening a file for
            // writing does not create it.
            std::filesystem::create_directories(p.parent_path());
            // The stream is a temporary, closed at the end of the statement, so the text is on
            // disk before a World reads it.
            std::ofstream(p) << text;
        }
    }
    ~DataDir() { std::filesystem::remove_all(root); }
    engine::WorldOptions options() const {
        engine::WorldOptions o;
        o.dataDir = root.string();
        // The asset folder also lies inside the root, so a test sees only the assets it writes
        // itself.
        o.assetDir = (root / "assets").string();
        return o;
    }
};

// Returns the error text of a load that has to fail. A load that succeeds is recorded as a test
// failure here, and the caller then compares whatever text was left.
std::string materialError(const std::map<std::string, std::string>& files, const std::string& name) {
    DataDir d(files);
    World w(d.options());
    std::string error;
    EXPECT_EQ(w.assets().get<Material>(name, &error), nullptr);
    return error;
}

TEST(Material, LoadsFromEveryFileOfTheFolder) {
    // The "comment" keys, one beside the materials and one inside Reticle, must be passed over:
    // neither may count as a material or as an unknown key.
    DataDir d({{"materials/base.json", R"({"comment": "shared", "Default": {"color": [1, 1, 1, 1]},
                                          "Glow": {"color": [1, 0.5, 0.2], "emissive": [0.2, 0.1, 0], "unlit": true, "additive": true}})"},
               {"materials/hud.json", R"({"Reticle": {"color": [0, 1, 0, 0.5], "transparent": true, "doubleSided": true, "comment": "lock box"}})"}});
    World w(d.options());
    std::string error;
    Material* glow = w.assets().get<Material>("Glow", &error);
    ASSERT_NE(glow, nullptr) << error;
    EXPECT_EQ(glow->name, "Glow");
    EXPECT_EQ(glow->color, engine::Vec4(1, 0.5f, 0.2f, 1)) << "alpha defaults to 1";
    EXPECT_EQ(glow->emissive, engine::Vec3(0.2f, 0.1f, 0));
    EXPECT_TRUE(glow->unlit);
    EXPECT_TRUE(glow->additive);
    EXPECT_FALSE(glow->transparent);
    Material* reticle = w.assets().get<Material>("Reticle", &error);
    ASSERT_NE(reticle, nullptr) << error;
    EXPECT_TRUE(reticle->transparent);
    EXPECT_TRUE(reticle->doubleSided);
    EXPECT_FLOAT_EQ(reticle->color.w, 0.5f);
    EXPECT_EQ(w.assets().get<Material>("Reticle"), reticle) << "loaded once";

    // Scene data names materials; an unknown one fails the load naming the field.
    w.loadSceneFromJson(Json::parse(R"({"objects": [{"name": "R", "components": {"MeshRenderer": {"mesh": "quad", "material": "Reticle"}}}]})"),
                        "scene.json");
    // Comparing pointers shows that the scene shares the material already loaded instead of making
    // a second one.
    EXPECT_EQ(w.findAny("R")->getComponent<engine::MeshRenderer>()->material.get(), reticle);
    try {
        w.loadSceneFromJson(Json::parse(R"({"objects": [{"name": "R", "components": {"MeshRenderer": {"material": "Nope"}}}]})"),
                            "scene.json");
        // Reached only when the load does not throw.
        ADD_FAILURE() << "an unknown material must fail the load";
    } catch (const engine::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown material 'Nope'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("material"), std::string::npos) << e.what();
    }
}

TEST(Material, BadFilesAreErrorsNamingTheFileAndPlace) {
    struct Case { std::map<std::string, std::string> files; const char* expected; };
    const Case cases[] = {
        {{{"materials/a.json", R"({"Red": {"colour": [1, 0, 0]}})"}}, "materials/a.json: /Red/colour: unknown key"},
        {{{"materials/a.json", R"({"Red": {"color": [1, 0]}})"}}, "materials/a.json: /Red/color: expected a list of 3 or 4 numbers"},
        {{{"materials/a.json", R"({"Red": {"color": [1, "0", 0]}})"}}, "materials/a.json: /Red/color: expected a list of numbers, item 1"},
        {{{"materials/a.json", R"({"Red": {"unlit": "yes"}})"}}, "materials/a.json: /Red/unlit: expected true or false"},
        {{{"materials/a.json", R"({"Red": {"emissive": [1, 0, 0, 1]}})"}}, "materials/a.json: /Red/emissive: expected a list of 3 numbers"},
        {{{"materials/a.json", R"({"Red": [1, 0, 0]})"}}, "materials/a.json: /Red: expected a material object"},
        {{{"materials/a.json", R"(["Red"])"}}, "materials/a.json: expected an object of materials by name"},
        {{{"materials/a.json", "{\"Red\": {\n \"color\": [1, 0, 0],\n}}"}}, "materials/a.json: line 3"},
        {{{"materials/a.json", R"({"Red": {"color": [1, 0, 0]}})"}, {"materials/b.json", R"({"Red": {"color": [0, 1, 0]}})"}},
         "materials/b.json: /Red: material 'Red' is already defined in materials/a.json"},
        {{{"materials/a.json", R"({"Red": {"texture": "missing"}})"}}, "materials/a.json: /Red/texture: unknown texture 'missing'"},
    };
    for (const auto& c : cases) {
        std::string error = materialError(c.files, "Red");
        // The expected text may stand anywhere in the message, so the temporary folder's path in
        // front of it does not matter.
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    }
    // An empty object is a valid material, so the only thing wrong here is the name asked for.
    EXPECT_NE(materialError({{"materials/a.json", R"({"Red": {}})"}}, "Blue").find("unknown material 'Blue'"), std::string::npos);
    // A bad file spoils every material, not only its own: the data is broken and must be mended.
    EXPECT_NE(materialError({{"materials/a.json", R"({"Red": {}})"}, {"materials/b.json", R"({"Blue": {"alpha": 1}})"}}, "Red")
                  .find("materials/b.json: /Blue/alpha: unknown key"),
              std::string::npos);
}

TEST(Material, TexturesComeFromPngFiles) {
    DataDir d(DataDir::Files{{"materials/a.json", R"({"Flag": {"texture": "flag"}})"}});
    // 2 x 2: red, green on the top row; blue, white below.
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    std::filesystem::create_directories(d.root / "textures");
    // The last argument is the row stride in bytes: 2 pixels of 4 channels make 8.
    ASSERT_TRUE(stbi_write_png((d.root / "textures" / "flag.png").string().c_str(), 2, 2, 4, pixels, 8));
    std::filesystem::create_directories(d.root / "assets" / "textures");
    // This one goes under the asset folder while flag.png is in the data folder, so the two
    // lookups below cover both places.
    std::ofstream(d.root / "assets" / "textures" / "broken.png") << "not a png";

    World w(d.options());
    std::string error;
    Material* flag = w.assets().get<Material>("Flag", &error);
    ASSERT_NE(flag, nullptr) << error;
    ASSERT_TRUE(flag->texture);
    const engine::Texture& t = *flag->texture.get();
    EXPECT_EQ(t.width, 2);
    EXPECT_EQ(t.height, 2);
    ASSERT_EQ(t.rgba.size(), 16u);
    // Every byte must survive. The white pixel with alpha 128 would come back darker if colours
    // were multiplied by alpha on loading.
    EXPECT_EQ(std::vector<unsigned char>(t.rgba.begin(), t.rgba.end()), std::vector<unsigned char>(pixels, pixels + 16))
        << "first row at the top";
    EXPECT_EQ(w.assets().get<engine::Texture>("broken", &error), nullptr);
    EXPECT_NE(error.find("broken.png: not a readable PNG"), std::string::npos) << error;
}

TEST(Material, EveryMaterialOfTheGameLoads) {
    World w;
    std::string error;
    // The library is a single asset under the name "all"; its entries map each material's name to
    // a record that includes the file it came from.
    engine::MaterialLibrary* lib = w.assets().get<engine::MaterialLibrary>("all", &error);
    ASSERT_NE(lib, nullptr) << error;
    for (const char* name : {"Default", "White", "Unlit", "UnlitWhite", "HUDText", "Sky"})
        EXPECT_EQ(lib->entries.count(name), 1u) << name << " is one of the general materials";
    // Getting each material by name also resolves the texture it refers to, and the entry's file
    // tells where to look when one fails.
    for (const auto& [name, entry] : lib->entries)
        EXPECT_NE(w.assets().get<Material>(name, &error), nullptr) << entry.file << ": " << error;
}

}  // namespace

}  // namespace material_test
}  // namespace
