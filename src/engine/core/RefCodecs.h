// Codecs for fields that point at things: objects and components in the scene (Ref<T>), named assets
// (AssetRef<T>) and object templates (TemplateRef). Included at the end of Registry.h, so only the
// files that register types or read fields compile them.
#pragma once

#include <string>
#include <type_traits>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"

namespace engine {

// --- references in data: an object path, resolved in the scene (or within the template) being loaded
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr bool kHasReferences = true;
    static void read(const Json& j, Ref<T>& out, LoadContext& ctx) {
        if (codec::isNull(j)) { out.reset(); return; }
        std::string path = codec::readObjectPath(j, ctx);
        std::string where = ctx.where;
        Ref<T>* target = &out;
        ctx.resolveObject(path, [target, where, &ctx, path](GameObject* o) {
            (void)ctx;   // only a component reference can fail (clang warns of the unused capture otherwise)
            if constexpr (std::is_same_v<T, GameObject>) {
                *target = Ref<T>(o);
            } else if constexpr (std::is_same_v<T, Transform>) {
                *target = Ref<T>(&o->transform());
            } else {
                T* c = o->getComponent<T>();
                if (!c) {
                    ctx.where = where;
                    ctx.fail("object '" + path + "' has no " + typeInfoOf<T>().name + " component");
                }
                *target = Ref<T>(c);
            }
        });
    }
    static void node(const Ref<T>& r, Node& out) {
        if constexpr (std::is_same_v<T, GameObject>) codec::showObject(out, r.get());
        else codec::showComponent(out, r.get());
    }
    static void remap(Ref<T>& r, const RemapFn& map) {
        if (T* p = r.get()) r = Ref<T>(static_cast<T*>(map(p)));
    }
};

// --- a named asset ("material": "ReticleLocked"), loaded on first use
Assets& currentAssets(LoadContext& ctx);

template <class T>
struct FieldCodec<AssetRef<T>> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, AssetRef<T>& out, LoadContext& ctx) {
        if (codec::isNull(j)) { out = AssetRef<T>(); return; }
        std::string name = codec::readAssetName(j, T::kKind, ctx);
        std::string error;
        T* asset = currentAssets(ctx).template get<T>(name, &error);
        if (!asset) ctx.fail(error);
        out = AssetRef<T>(asset, name);
    }
    static void node(const AssetRef<T>& r, Node& out) {
        if (r.ptr) codec::showString(out, r.name);
        else codec::showNull(out);
    }
};

// --- an object template by name (data/templates/NAME.json)
Template* loadTemplateFor(LoadContext& ctx, const std::string& name);  // fails the context when missing or bad

template <>
struct FieldCodec<TemplateRef> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, TemplateRef& out, LoadContext& ctx);
    static void node(const TemplateRef& r, Node& out);
};

}  // namespace engine
