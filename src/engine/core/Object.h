// Engine objects and the weak references between them.
//
// Every GameObject and Component is an Object with a run-unique id and a shared "life" token.
// A Ref<T> keeps the token, so it reads as empty once the target has been destroyed (at the end of
// the frame in which destruction was asked for, or later for a delayed destroy), never dangling.
// Following one (-> or *) is an engine check: a reference that is empty or whose target is gone
// stops the game with a report instead of reading as null; ask get() or test it first where the
// target may be gone.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Check.h"

namespace engine {

struct Life {
    bool alive = true;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&);             // copies get a fresh id and life
    Object& operator=(const Object&);  // keeps own id and life

    std::uint64_t instanceId() const { return id_; }
    bool isAlive() const { return life_->alive; }
    const std::shared_ptr<Life>& life() const { return life_; }

    // Set when destruction has been requested (the object still reads as alive until it happens).
    bool destroyRequested() const { return destroyRequested_; }

protected:
    void markDead() { life_->alive = false; }
    friend class World;
    bool destroyRequested_ = false;

private:
    std::uint64_t id_;
    std::shared_ptr<Life> life_;
};

// Weak reference to an engine object. Empty when never set or once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), life_(target ? target->life() : nullptr) {}
    template <class U>
    Ref(const Ref<U>& other) : ptr_(other.getUnchecked()), life_(other.lifeToken()) {}

    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const {
        T* target = get();
        KESTRAVA_CHECK(target, life_ ? "followed a reference to a destroyed object" : "followed an empty reference");
        return target;
    }
    T& operator*() const {
        T* target = get();
        KESTRAVA_CHECK(target, life_ ? "followed a reference to a destroyed object" : "followed an empty reference");
        return *target;
    }
    explicit operator bool() const { return get() != nullptr; }
    bool isSet() const { return life_ != nullptr; }   // set at some point, alive or not
    void reset() { ptr_ = nullptr; life_.reset(); }

    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    T* getUnchecked() const { return ptr_; }
    const std::shared_ptr<Life>& lifeToken() const { return life_; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<Life> life_;
};

}  // namespace engine
