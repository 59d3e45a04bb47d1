#include "engine/core/Scheduler.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace engine {

std::uint32_t Scheduler::generationOf(std::uint64_t componentId, const std::string& name) const {
    std::uint32_t g = 0;
    auto all = allGenerations_.find(componentId);
    if (all != allGenerations_.end()) g = all->second << 16;
    auto byComp = generations_.find(componentId);
    if (byComp != generations_.end()) {
        auto it = byComp->second.find(name);
        if (it != byComp->second.end()) g += it->second;
    }
    return g;
}

void Scheduler::invoke(Component& target, const std::string& method, double now, float delay, float rate) {
    const MethodInfo* m = target.typeInfo().findMethod(method);
    if (!m || !m->call0) {
        log::error("Trying to invoke method " + target.typeInfo().name + "." + method + " couldn't be called.");
        return;
    }
    Entry e{now + delay, nextSeq_++, 0, Ref<Component>(&target), m, method, rate,
            generationOf(target.instanceId(), method)};
    queue_.push(std::move(e));
    live_[target.instanceId()][method] += 1;
}

void Scheduler::cancel(const Component& target, const std::string& method) {
    generations_[target.instanceId()][method] += 1;
    auto it = live_.find(target.instanceId());
    if (it != live_.end()) it->second.erase(method);
}

void Scheduler::cancelAll(const Component& target) {
    allGenerations_[target.instanceId()] += 1;
    live_.erase(target.instanceId());
}

bool Scheduler::isInvoking(const Component& target, const std::string& method) const {
    auto it = live_.find(target.instanceId());
    if (it == live_.end()) return false;
    auto m = it->second.find(method);
    return m != it->second.end() && m->second > 0;
}

void Scheduler::startSequence(Component& target, Sequence sequence, double now) {
    std::uint64_t id = nextSequenceId_++;
    sequences_[id] = Running{Ref<Component>(&target), std::move(sequence), 0};
    advanceSequence(id, now);
}

void Scheduler::stopSequences(const Component& target) {
    for (auto it = sequences_.begin(); it != sequences_.end();) {
        Component* c = it->second.target.getUnchecked();
        if (c == &target) it = sequences_.erase(it);
        else ++it;
    }
}

// Runs steps of a sequence until one asks for a wait (or the sequence ends).
void Scheduler::advanceSequence(std::uint64_t id, double now) {
    while (true) {
        auto it = sequences_.find(id);
        if (it == sequences_.end()) return;
        Running& r = it->second;
        Component* c = r.target.get();
        if (!c || r.next >= r.sequence.steps().size()) { sequences_.erase(it); return; }
        const Sequence::Step step = r.sequence.steps()[r.next];
        r.next += 1;
        if (step.action) step.action();   // may stop this very sequence
        if (step.waitAfter > 0) {
            if (sequences_.count(id)) {
                Entry e{now + step.waitAfter, nextSeq_++, id, Ref<Component>(c), nullptr, std::string(), 0, 0};
                queue_.push(std::move(e));
            }
            return;
        }
    }
}

void Scheduler::run(double now) {
    const std::uint64_t limit = nextSeq_;   // what this pass adds waits for the next frame
    // Due times and frame times are sums of float steps: a call due within a microsecond of this
    // frame's time is due now, so "every 0.15 s" does not slip a frame on rounding.
    const double dueBy = now + 1e-6;
    std::vector<Entry> later;
    while (!queue_.empty() && queue_.top().due <= dueBy) {
        Entry e = queue_.top();
        queue_.pop();
        if (e.seq >= limit) { later.push_back(std::move(e)); continue; }
        if (e.sequenceId != 0) {
            if (sequences_.count(e.sequenceId)) advanceSequence(e.sequenceId, now);
            continue;
        }
        Component* c = e.target.get();
        if (!c) continue;
        std::uint64_t cid = c->instanceId();
        if (generationOf(cid, e.name) != e.generation) continue;
        bool repeat = e.rate > 0;
        if (!repeat) {
            auto it = live_.find(cid);
            if (it != live_.end()) {
                auto m = it->second.find(e.name);
                if (m != it->second.end() && --m->second <= 0) it->second.erase(m);
            }
        } else {
            // Queue the next run first, so a call that cancels its own name also cancels this one.
            Entry next = e;
            next.due = (e.hasRun ? e.due : now) + e.rate;
            next.hasRun = true;
            next.seq = nextSeq_++;
            queue_.push(next);
        }
        e.method->call0(*c);
    }
    for (auto& e : later) queue_.push(std::move(e));
}

void Scheduler::clear() {
    queue_ = {};
    generations_.clear();
    allGenerations_.clear();
    live_.clear();
    sequences_.clear();
}

}  // namespace engine
