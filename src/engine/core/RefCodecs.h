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
        if (j.is_null()) { out.reset(); return; }
        if (!j.is_string()) ctx.fail("expected an object name (string) or null, got " + jsonTypeName(j));
        std::string where = ctx.where;
        Ref<T>* target = &out;
        ctx.resolveObject(j.get<std::string>(), [target, where, &ctx, path = j.get<std::string>()](GameObject* o) {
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
    static Node node(const Ref<T>& r) {
        T* p = r.get();
        if (!p) return Node::of(nullptr);
        if constexpr (std::is_same_v<T, GameObject>) return Node::ofObject(p);
        else return Node::ofComponent(p);
    }
    static void remap(Ref<T>& r, const RemapFn& map) {
        if (T* p = r.get()) r = Ref<T>(static_cast<T*>(map(p)));
    }
};

template <class T>
Node FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Object, T>>>::node(T* const& p) {
    if (!p) return Node::of(nullptr);
    if constexpr (std::is_same_v<T, GameObject>) return Node::ofObject(p);
    else return Node::ofComponent(p);
}

// --- a named asset ("material": "ReticleLocked"), loaded on first use
Assets& currentAssets(LoadContext& ctx);

template <class T>
struct FieldCodec<AssetRef<T>> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, AssetRef<T>& out, LoadContext& ctx) {
        if (j.is_null()) { out = AssetRef<T>(); return; }
        if (!j.is_string()) ctx.fail(std::string("expected a ") + T::kKind + " name (string), got " + jsonTypeName(j));
        std::string error;
        T* asset = currentAssets(ctx).template get<T>(j.get<std::string>(), &error);
        if (!asset) ctx.fail(error);
        out = AssetRef<T>(asset, j.get<std::string>());
    }
    static Node node(const AssetRef<T>& r) { return r.ptr ? Node::of(Json(r.name)) : Node::of(nullptr); }
};

// --- an object template by name (data/templates/NAME.json)
Template* loadTemplateFor(LoadContext& ctx, const std::string& name);  // fails the context when missing or bad

template <>
struct FieldCodec<TemplateRef> {
    static constexpr bool kHasReferences = false;
    static void read(const Json& j, TemplateRef& out, LoadContext& ctx) {
        if (j.is_null()) { out = TemplateRef(); return; }
        if (!j.is_string()) ctx.fail("expected a template name (string), got " + jsonTypeName(j));
        out.tpl = loadTemplateFor(ctx, j.get<std::string>());
    }
    static Node node(const TemplateRef& r);
};

}  // namespace engine
