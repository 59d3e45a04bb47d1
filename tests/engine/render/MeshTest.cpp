/*
 * Checks meshes from three sources: OBJ text given to the parser, the built-in shapes, and the
 * model files the build generates. The parser tests look at corners, colours, normals and exact
 * number values, and at the file and line named in errors. Tests that go through a World's assets
 * check the choice between a model file and a built-in shape, then load the models in the asset
 * folder. The last test compares the terrain, lakes and water models with one another by looking
 * up heights at points in the x-z plane.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Mesh.h"

namespace {
namespace mesh_test {

using engine::Mesh;
using engine::Vec3;

namespace {

// Six times the enclosed volume, positive when every face's normal points outward.
float signedVolume6(const Mesh& m) {
    // Each term is six times the signed volume of the tetrahedron between the origin and one face.
    // On a closed mesh the parts outside the solid cancel, so the origin's place does not matter:
    // a cube of side 1 gives 6, or -6 when wound inside out.
    float v = 0;
    for (std::size_t i = 0; i + 2 < m.positions.size(); i += 3)
        v += glm::dot(m.positions[i], glm::cross(m.positions[i + 1], m.positions[i + 2]));
    return v;
}

TEST(Mesh, ParsesTheObjSubset) {
    // One text mixes the forms the parser has to accept: comments, an object name, colours after
    // the position, uneven blanks, a carriage return, a normal line, indices with a slash,
    // negative indices and a quad.
    const std::string obj =
        "# pyramid: four sides and a base\n"
        "o pyramid\n"
        "v -1 0 -1 1 0 0\n"
        "v 1 0 -1 0 1 0\n"
        "v 1 0 1 0 0 1\n"
        "v -1 0 1 1 1 0\n"
        "v 0 2 0   1 1 1   # apex\r\n"
        "vn 0 1 0\n"
        "f 1 5 2\n"
        "f 2 5 3\n"
        "f 3/1 5/1 4/1\n"
        "f -2 -1 -5\n"
        "f 1 2 3 4\n";   // the base as a quad, split into two triangles
    Mesh m;
    std::string error;
    ASSERT_TRUE(Mesh::parseObj(obj, "pyramid.obj", m, error)) << error;
    // Four triangles and a quad split in two make 6, with three corners each and no sharing
    // between faces.
    ASSERT_EQ(m.positions.size(), 6u * 3);
    ASSERT_EQ(m.colors.size(), m.positions.size());
    ASSERT_EQ(m.normals.size(), m.positions.size());
    EXPECT_EQ(m.positions[1], Vec3(0, 2, 0));
    EXPECT_EQ(m.colors[3], engine::Vec4(0, 1, 0, 1)) << "second face starts at vertex 2";
    // Position 9 opens the fourth face, "-2 -1 -5". With five vertices defined these mean 4, 5 and
    // 1, and vertex 4 is (-1, 0, 1).
    EXPECT_EQ(m.positions[9], Vec3(-1, 0, 1)) << "negative indices count back from the last vertex";
    EXPECT_EQ(m.positions[17], Vec3(-1, 0, 1)) << "the quad's second triangle closes the fan";
    EXPECT_EQ(m.bounds.min, Vec3(-1, 0, -1));
    EXPECT_EQ(m.bounds.max, Vec3(1, 2, 1));
    // The first face (front, -z side) leans back: its normal points down the -z axis and up.
    EXPECT_LT(m.normals[0].z, 0);
    // The edges of face 1 5 2 from its first corner are (1, 2, 1) and (2, 0, 0). Their cross
    // product is (0, 2, -4), so y is positive and z negative, whatever the text's own normal line
    // says.
    EXPECT_GT(m.normals[0].y, 0);
    EXPECT_NEAR(glm::length(m.normals[0]), 1, 1e-6f);
    // The base, written "1 2 3 4", faces down.
    EXPECT_NEAR(m.normals[12].y, -1, 1e-6f);
}

TEST(Mesh, VerticesWithoutColourAreWhite) {
    Mesh m;
    std::string error;
    ASSERT_TRUE(Mesh::parseObj("v 0 0 0\nv 0 1 0\nv 1 0 0\nf 1 2 3\n", "tri.obj", m, error)) << error;
    EXPECT_EQ(m.colors[0], engine::Vec4(1, 1, 1, 1));
}

// The reader takes a short cut for plain decimals; every number must still come out as the float
// strtof makes of it, to the bit, whatever its length, sign or form.
TEST(Mesh, NumbersReadExactlyAsStrtofReadsThem) {
    // Picked for the edges of a float: 16777217 is the first whole number it cannot hold, the last
    // entry is the largest finite one, and "-0" must keep its sign. Exponents and hexadecimal go
    // beyond plain decimals.
    std::vector<std::string> numbers = {"0", "-0", "+1.5", ".5", "-.25", "5.", "007", "0.1", "-587.5000", "0.352",
                                        "16777216", "16777217", "123456789", "0.0000000001", "0.00000000001",
                                        "3.14159265358979", "1e3", "-2.5E-3", "0x1p4", "340282346638528859811704183484516925440"};
    // The fixed seed keeps the numbers the same from run to run, so a failure can be repeated.
    std::mt19937 rng(11);
    char buf[64];
    for (int i = 0; i < 3000; ++i) {
        // Gives 1 to 9 digits before the point, as the loop below includes its end, and 0 to 11
        // after it.
        int whole = static_cast<int>(rng() % 9), fraction = static_cast<int>(rng() % 12);
        std::string s = rng() % 2 ? "-" : "";
        for (int d = 0; d <= whole; ++d) s += static_cast<char>('0' + rng() % 10);
        if (fraction > 0) s += '.';
        for (int d = 0; d < fraction; ++d) s += static_cast<char>('0' + rng() % 10);
        numbers.push_back(s);
        s = "0." + std::string(rng() % 11, '0');   // few digits far behind the point
        for (int d = 0, n = 1 + static_cast<int>(rng() % 7); d < n; ++d) s += static_cast<char>('0' + rng() % 10);
        numbers.push_back(s);
        std::snprintf(buf, sizeof buf, "%.4f", std::uniform_real_distribution<double>(-1000, 1000)(rng));
        numbers.push_back(buf);
    }
    std::string obj;
    // Three numbers go into each vertex. The 9020 numbers do not divide by three, so the last of
    // the 3007 vertices wraps round and takes its third value from the start of the list.
    for (std::size_t i = 0; i < numbers.size(); i += 3)
        obj += "v " + numbers[i] + " " + numbers[(i + 1) % numbers.size()] + " " + numbers[(i + 2) % numbers.size()] + "\n";
    obj += "f 1 2 3\n";
    Mesh m;
    std::string error;
    ASSERT_TRUE(Mesh::parseObj(obj, "numbers.obj", m, error)) << error;
    // The vertices themselves: one face per vertex would be large, so read them back through a fan.
    std::string fan = obj.substr(0, obj.size() - std::strlen("f 1 2 3\n"));
    // Rounded up, to count the last vertex that was filled by wrapping round.
    std::size_t vertices = (numbers.size() + 2) / 3;
    fan += "f";
    for (std::size_t v = 1; v <= vertices; ++v) fan += " " + std::to_string(v);
    fan += "\n";
    ASSERT_TRUE(Mesh::parseObj(fan, "numbers.obj", m, error)) << error;
    ASSERT_EQ(m.positions.size(), 3 * (vertices - 2));
    // A fan of n corners becomes n - 2 triangles, and from the third on each corner is the last of
    // its triangle. Corner 3, counted from 0, is at position 3 * 1 + 2 = 5.
    auto corner = [&](std::size_t v) {   // the fan's corners in order: 1, 2, 3, then 1, 3, 4, ...
        return v == 0 ? m.positions[0] : v == 1 ? m.positions[1] : m.positions[3 * (v - 2) + 2];
    };
    for (std::size_t i = 0; i < 3 * vertices; ++i) {
        const std::string& text = numbers[i % numbers.size()];
        float expected = std::strtof(text.c_str(), nullptr);
        float got = corner(i / 3)[static_cast<int>(i % 3)];
        // Compares bits, since == would take -0 for 0.
        EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << text << " read as " << got << ", strtof gives " << expected;
    }
}

TEST(Mesh, BadObjLinesNameTheFileAndLine) {
    struct Case { const char* text; const char* error; };
    // Some of these are values strtof itself takes, such as "nan", or that overflow a float, such
    // as 1e99; the parser must still refuse them. Among the indices, 1234567890 is a readable
    // number with no such vertex, while the one of twenty digits is too large to be an index at
    // all. A text without faces is reported at its last line.
    const Case cases[] = {
        {"v 0 0 0\nv 1 2\n", "bad.obj:2: a vertex needs"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\n# fine\nf 1 2 9\n", "bad.obj:5: vertex 9 does not exist (3 defined so far)"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 two 3\n", "bad.obj:4: 'two' is not a vertex index"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 0 3\n", "bad.obj:4: '0' is not a vertex index"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", "bad.obj:4: a face needs at least three vertices"},
        {"v 0 0 0 1 1 x\n", "bad.obj:1: 'x' is not a number"},
        {"v 0 nan 0\n", "bad.obj:1: 'nan' is not a number"},
        {"v 0 1.2.3 0\n", "bad.obj:1: '1.2.3' is not a number"},
        {"v 0 - 0\n", "bad.obj:1: '-' is not a number"},
        {"v 0 0 .\n", "bad.obj:1: '.' is not a number"},
        {"v 0 0 1e99\n", "bad.obj:1: '1e99' is not a number"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 + 3\n", "bad.obj:4: '+' is not a vertex index"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999999999999\n", "bad.obj:4: '99999999999999999999' is not a vertex index"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 1234567890\n", "bad.obj:4: vertex 1234567890 does not exist"},
        {"v 0 0 0\nl 1 2\n", "bad.obj:2: unknown statement 'l'"},
        {"# nothing\nv 0 0 0\n", "bad.obj:2: no faces"},
    };
    for (const auto& c : cases) {
        Mesh m;
        std::string error;
        EXPECT_FALSE(Mesh::parseObj(c.text, "bad.obj", m, error)) << c.text;
        // Searching backwards from position 0 can match only at the start, so the message has to
        // begin with the file and line.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
    }
}

TEST(Mesh, BuiltInShapesAreClosedAndFaceOutward) {
    for (const char* name : {"cube", "sphere"}) {
        auto m = Mesh::makeBuiltin(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_GT(signedVolume6(*m), 0) << name;
        // Every face looks away from the centre.
        for (std::size_t i = 0; i < m->positions.size(); i += 3) {
            // The shapes are centred on the origin, so a face's centroid is also the direction
            // outward from the centre, and the face's normal must agree with it.
            Vec3 centroid = (m->positions[i] + m->positions[i + 1] + m->positions[i + 2]) / 3.0f;
            EXPECT_GT(glm::dot(m->normals[i], centroid), 0) << name << " face " << i / 3;
        }
        EXPECT_NEAR(m->bounds.max.x, 0.5f, 1e-5f) << name;
        EXPECT_NEAR(m->bounds.min.y, -0.5f, 1e-5f) << name;
    }
    auto quad = Mesh::makeBuiltin("quad");
    ASSERT_NE(quad, nullptr);
    // Two triangles for each of two sides: corners 0 to 5 are the first side and 6 to 11 the
    // other, which is why the normals are read at 0 and 6.
    ASSERT_EQ(quad->positions.size(), 12u);
    ASSERT_EQ(quad->uvs.size(), 12u);
    EXPECT_NEAR(quad->normals[0].z, -1, 1e-6f) << "the first side faces a viewer looking along +z";
    EXPECT_NEAR(quad->normals[6].z, 1, 1e-6f);
    EXPECT_EQ(Mesh::makeBuiltin("teapot"), nullptr);
}

TEST(Mesh, LoadsGeneratedModelsAndFallsBackToBuiltIns) {
    engine::WorldOptions o;
    // Points at a folder without models, so that a mesh can come only from the built-in shapes.
    o.assetDir = std::filesystem::temp_directory_path().string() + "/kestrava-no-assets";
    engine::World w(o);
    std::string error;
    Mesh* cube = w.assets().get<Mesh>("cube", &error);
    ASSERT_NE(cube, nullptr) << error;
    // Six sides of two triangles, three corners each.
    EXPECT_EQ(cube->positions.size(), 36u);
    // There is no built-in shape of this name, so the error must give the path where the file was
    // looked for.
    EXPECT_EQ(w.assets().get<Mesh>("f22", &error), nullptr);
    EXPECT_NE(error.find("unknown mesh 'f22' (no file " + o.assetDir + "/models/f22.obj)"), std::string::npos) << error;
    // A name with path parts is refused as a name, with an error different from that of a missing
    // file.
    EXPECT_EQ(w.assets().get<Mesh>("../secret", &error), nullptr);
    EXPECT_NE(error.find("not a valid mesh name"), std::string::npos) << error;
}

TEST(Mesh, EveryGeneratedModelLoads) {
    engine::World w;
    std::filesystem::path dir = std::filesystem::path(w.options().assetDir) / "models";
    // Stops the test here, because the directory iterator below throws when the folder does not
    // exist.
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << "the build writes the models to " << dir;
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".obj") continue;
        std::string error;
        Mesh* m = w.assets().get<Mesh>(e.path().stem().string(), &error);
        EXPECT_NE(m, nullptr) << error;
        // A failed EXPECT does not end the test, so the null check lets the loop go on and report
        // the other broken models too.
        if (m) {
            EXPECT_GT(m->positions.size(), 0u);
        }
        ++count;
    }
    // Without this a folder holding no models would pass, the loop having checked nothing.
    EXPECT_GT(count, 0);
    // The documented bounds of one of them (docs/assets.md).
    Mesh* f22 = w.assets().get<Mesh>("f22");
    ASSERT_NE(f22, nullptr);
    // The documented figures have two decimals and can be off by 0.005 from rounding, which the
    // tolerance just covers.
    EXPECT_NEAR(f22->bounds.min.x, -0.80f, 0.006f);
    EXPECT_NEAR(f22->bounds.max.y, 0.45f, 0.006f);
    EXPECT_NEAR(f22->bounds.min.z, -1.13f, 0.006f);
    EXPECT_NEAR(f22->bounds.max.z, 1.10f, 0.006f);
    EXPECT_GT(signedVolume6(*w.assets().get<Mesh>("cube")), 0) << "the generated cube faces outward as the built-in one does";
}

// The flight's water (`lakes`) is the water plane cut to where it can be seen: everywhere outside the
// terrain, and wherever the ground inside comes near the water level. A hole where the ground dips
// below the water would show the lake bed dry.
TEST(Mesh, TheFlightsWaterCoversEveryPlaceTheGroundLetsItBeSeen) {
    engine::World w;
    Mesh* terrain = w.assets().get<Mesh>("terrain");
    Mesh* lakes = w.assets().get<Mesh>("lakes");
    Mesh* water = w.assets().get<Mesh>("water");
    ASSERT_TRUE(terrain && lakes && water) << "the generated models are in " << w.options().assetDir;
    // Cutting the water down to the lakes must not shrink its outer box.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lakes->bounds.min[k], water->bounds.min[k], 1e-3f) << "axis " << k;
        EXPECT_NEAR(lakes->bounds.max[k], water->bounds.max[k], 1e-3f) << "axis " << k;
    }
    // Where (x, z) falls in a triangle of the mesh, that triangle's height there.
    auto heightIn = [](const Mesh& m, float x, float z, float& y) {
        for (std::size_t i = 0; i + 2 < m.positions.size(); i += 3) {
            const Vec3 &a = m.positions[i], &b = m.positions[i + 1], &c = m.positions[i + 2];
            // Twice the triangle's signed area seen from above. It is near 0 for a vertical or
            // collapsed triangle, which covers no ground and would make the divisions below blow
            // up.
            const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
            if (std::fabs(d) < 1e-9f) continue;
            const float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
            const float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
            // The weights of a and b are u and v, and that of c is the rest. The small slack
            // accepts points on an edge, which rounding could otherwise push out of both triangles
            // that share it.
            if (u < -1e-5f || v < -1e-5f || u + v > 1 + 1e-5f) continue;
            y = u * a.y + v * b.y + (1 - u - v) * c.y;
            return true;
        }
        return false;
    };
    // The terrain's triangles in buckets of its 12.5-unit cells, to find a point's ground quickly.
    const float cell = 12.5f, half = 600;
    // The terrain is 1200 units wide, from -600 to 600, and 1200 / 12.5 = 96.
    const int cells = 96;
    // Each bucket is a Mesh with nothing but positions filled in, so that heightIn can search it
    // just as it searches a whole model.
    std::vector<Mesh> buckets(static_cast<std::size_t>(cells * cells));
    for (std::size_t i = 0; i + 2 < terrain->positions.size(); i += 3) {
        const Vec3 centre = (terrain->positions[i] + terrain->positions[i + 1] + terrain->positions[i + 2]) / 3.0f;
        // A triangle goes into the one bucket that holds its centre, which relies on no triangle
        // reaching across a cell border. A centre at x = 590 gives 1190 / 12.5 = 95.2, so column
        // 95; the clamp keeps rounding at the rim within the grid.
        const int ci = std::clamp(static_cast<int>((centre.x + half) / cell), 0, cells - 1);
        const int cj = std::clamp(static_cast<int>((centre.z + half) / cell), 0, cells - 1);
        for (int k = 0; k < 3; ++k) buckets[static_cast<std::size_t>(cj * cells + ci)].positions.push_back(terrain->positions[i + k]);
    }
    int missed = 0, lowGround = 0;
    for (float z = -698.7f; z < 700; z += 6.1f)
        for (float x = -699.3f; x < 700; x += 6.1f) {
            float ground = 1e9f, y = 0;
            if (std::fabs(x) < half && std::fabs(z) < half) {
                // The cast rounds towards zero, which is rounding down here because the check
                // above keeps both sums positive.
                const int ci = static_cast<int>((x + half) / cell), cj = static_cast<int>((z + half) / cell);
                ASSERT_TRUE(heightIn(buckets[static_cast<std::size_t>(cj * cells + ci)], x, z, ground)) << x << ", " << z;
            }
            if (ground >= 0.5f) continue;
            lowGround += ground < 1e8f;
            if (!heightIn(*lakes, x, z, y)) ++missed;
        }
    // Guards against a hollow pass: on a terrain without low ground no lake would be looked up
    // there, and nothing could be missed.
    EXPECT_GT(lowGround, 100) << "the terrain has lakes";
    EXPECT_EQ(missed, 0) << "points outside the terrain or over ground below the water level without water";
}

}  // namespace

}  // namespace mesh_test
}  // namespace
