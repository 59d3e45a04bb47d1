// Named assets the data refers to: meshes, materials, sounds, textures, fonts.
// Each asset type is a plain struct with `static constexpr const char* kKind` and a loader that its
// module registers; an asset is loaded on first use and kept for the run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>


namespace engine {

class Assets {
public:
    Assets(std::string dataDir, std::string assetDir) : dataDir_(std::move(dataDir)), assetDir_(std::move(assetDir)) {}

    const std::string& dataDir() const { return dataDir_; }
    const std::string& assetDir() const { return assetDir_; }

    template <class T>
    using Loader = std::function<std::unique_ptr<T>(Assets&, const std::string& name, std::string& error)>;

    template <class T>
    static void registerLoader(Loader<T> loader) {
        loaders()[typeid(T)] = [loader](Assets& a, const std::string& n, std::string& e) -> std::shared_ptr<void> {
            return std::shared_ptr<T>(loader(a, n, e));
        };
    }

    // The asset, loading it on first use; nullptr (and the reason in error) when it cannot be had.
    template <class T>
    T* get(const std::string& name, std::string* error = nullptr) {
        auto& byName = store_[typeid(T)];
        auto it = byName.find(name);
        if (it != byName.end()) return static_cast<T*>(it->second.get());
        auto loader = loaders().find(typeid(T));
        std::string why;
        std::shared_ptr<void> made;
        if (loader == loaders().end()) why = std::string("no loader for ") + T::kKind + " assets";
        else made = loader->second(*this, name, why);
        if (!made) {
            if (error) *error = why.empty() ? std::string("unknown ") + T::kKind + " '" + name + "'" : why;
            return nullptr;
        }
        T* raw = static_cast<T*>(made.get());
        byName[name] = std::move(made);
        return raw;
    }

    // Adds an asset made by code (tests, procedural meshes).
    template <class T>
    T* add(const std::string& name, std::unique_ptr<T> asset) {
        T* raw = asset.get();
        store_[typeid(T)][name] = std::shared_ptr<T>(std::move(asset));
        return raw;
    }

private:
    using ErasedLoader = std::function<std::shared_ptr<void>(Assets&, const std::string&, std::string&)>;
    static std::unordered_map<std::type_index, ErasedLoader>& loaders() {
        static std::unordered_map<std::type_index, ErasedLoader> all;
        return all;
    }
    std::string dataDir_, assetDir_;
    std::unordered_map<std::type_index, std::unordered_map<std::string, std::shared_ptr<void>>> store_;
};

// A reference to a named asset in data ("material": "ReticleLocked").
template <class T>
struct AssetRef {
    T* ptr = nullptr;
    std::string name;

    AssetRef() = default;
    AssetRef(T* p, std::string n) : ptr(p), name(std::move(n)) {}
    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    bool operator==(const AssetRef& o) const { return ptr == o.ptr; }
};

}  // namespace engine
