// Reading field values from data. Every refusal names what was expected; a value that does not fit
// its field (a float beyond float range, an integer beyond 32 bits, a number that is no value of its
// enumeration) is refused, never wrapped or turned into an infinity.
#include <cmath>
#include <limits>

#include "engine/core/Node.h"
#include "engine/core/Registry.h"

namespace engine {

std::string jsonTypeName(const Json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number_integer()) return "an integer";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "a list";
    return "an object";
}

namespace codec {
namespace {

constexpr double kFloatMax = std::numeric_limits<float>::max();

// A whole number that fits in 32 bits; false when it does not (or is no whole number).
bool wholeNumber(const Json& j, long long& out) {
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<long long>(v);
        return true;
    }
    if (j.is_number_integer()) {
        out = j.get<long long>();
        return out >= std::numeric_limits<int>::min() && out <= std::numeric_limits<int>::max();
    }
    return false;
}

template <int N>
void readFloats(const Json& j, LoadContext& ctx, float* out, int minCount = N) {
    if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > N)
        ctx.fail("expected a list of " + (minCount == N ? std::to_string(N) : std::to_string(minCount) + " or " + std::to_string(N)) +
                 " numbers, got " + (j.is_array() ? "a list of " + std::to_string(j.size()) : jsonTypeName(j)));
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) ctx.fail("expected numbers in the list, item " + std::to_string(i) + " is " + jsonTypeName(j[i]));
        double v = j[i].get<double>();
        if (!(std::fabs(v) <= kFloatMax))
            ctx.fail("item " + std::to_string(i) + " (" + j[i].dump() + ") is beyond the range of a float (about 3.4e38)");
        out[i] = static_cast<float>(v);
    }
}

}  // namespace

float readFloat(const Json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.fail("expected a number, got " + jsonTypeName(j));
    double v = j.get<double>();
    if (!(std::fabs(v) <= kFloatMax)) ctx.fail("number out of range: " + j.dump() + " is beyond the range of a float (about 3.4e38)");
    return static_cast<float>(v);
}

int readInt(const Json& j, LoadContext& ctx) {
    if (j.is_number_float()) {
        double v = j.get<double>();
        if (v != std::floor(v)) ctx.fail("expected a whole number, got " + j.dump());
        if (v < -2147483648.0 || v > 2147483647.0) ctx.fail("number out of range: " + j.dump());
        return static_cast<int>(v);
    }
    if (!j.is_number_integer()) ctx.fail("expected a whole number, got " + jsonTypeName(j));
    long long v = 0;
    if (!wholeNumber(j, v)) ctx.fail("number out of range: " + j.dump() + " (whole numbers here are 32-bit)");
    return static_cast<int>(v);
}

bool readBool(const Json& j, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.fail("expected true or false, got " + jsonTypeName(j));
    return j.get<bool>();
}

std::string readString(const Json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail("expected a string, got " + jsonTypeName(j));
    return j.get<std::string>();
}

Vec2 readVec2(const Json& j, LoadContext& ctx) { float v[2]; readFloats<2>(j, ctx, v); return {v[0], v[1]}; }
Vec3 readVec3(const Json& j, LoadContext& ctx) { float v[3]; readFloats<3>(j, ctx, v); return {v[0], v[1], v[2]}; }
Vec4 readVec4(const Json& j, LoadContext& ctx) {
    float v[4] = {1, 1, 1, 1};
    readFloats<4>(j, ctx, v, 3);
    return {v[0], v[1], v[2], v[3]};
}
Quat readQuat(const Json& j, LoadContext& ctx) { float v[4]; readFloats<4>(j, ctx, v); return math::makeQuat(v[0], v[1], v[2], v[3]); }

int readEnum(const Json& j, std::type_index type, LoadContext& ctx) {
    const registry::EnumInfo* info = registry::findEnum(type);
    auto names = [&] {
        std::string all;
        for (const auto& [name, value] : info->values) all += (all.empty() ? "" : ", ") + name + " = " + std::to_string(value);
        return all;
    };
    if (j.is_number_integer()) {
        long long v = 0;
        if (!wholeNumber(j, v)) ctx.fail("number out of range: " + j.dump() + (info ? " (one of: " + names() + ")" : ""));
        if (!info) return static_cast<int>(v);
        for (const auto& [name, value] : info->values)
            if (value == v) return value;
        ctx.fail(std::to_string(v) + " is no " + info->name + " (one of: " + names() + ")");
    }
    if (j.is_string() && info) {
        for (const auto& [name, value] : info->values)
            if (name == j.get<std::string>()) return value;
        std::string all;
        for (const auto& [name, value] : info->values) all += (all.empty() ? "" : ", ") + name;
        ctx.fail("unknown " + info->name + " '" + excerpt(j.get<std::string>()) + "' (one of: " + all + ")");
    }
    if (j.is_number()) ctx.fail(j.dump() + " is not a whole number" + (info ? ": expected a " + info->name + " (one of: " + names() + ")" : std::string()));
    ctx.fail("expected a name or a whole number, got " + jsonTypeName(j));
}

Json enumToJson(int value, std::type_index type) {
    if (const registry::EnumInfo* info = registry::findEnum(type))
        for (const auto& [name, v] : info->values)
            if (v == value) return Json(name);
    return Json(value);
}

}  // namespace codec
}  // namespace engine
