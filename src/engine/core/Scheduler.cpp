// Sections: generations and staleness · the queue · calls by name · sequences · the frame's pass
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace engine {

// ---------------------------------------------------------------- generations and staleness

Scheduler::Generation Scheduler::generationOf(std::uint64_t componentId, const std::string& name) const {
    auto book = books_.find(componentId);
    if (book == books_.end()) return {};
    Generation g;
    g.all = book->second.allGeneration;
    auto it = book->second.generations.find(name);
    if (it != book->second.generations.end()) g.name = it->second;
    return g;
}

// An entry that can never run: its component is gone, its name was cancelled, or its sequence stopped.
bool Scheduler::isStale(const Entry& e) const {
    Component* c = e.target.get();
    if (!c) return true;
    if (e.sequenceId != 0) return sequences_.count(e.sequenceId) == 0;
    return !(generationOf(c->instanceId(), e.name) == e.generation);
}

// ---------------------------------------------------------------- the queue

void Scheduler::push(Entry e) {
    queue_.push_back(std::move(e));
    std::push_heap(queue_.begin(), queue_.end(), Later{});
    if (queue_.size() >= sweepAt_) sweep();
}

Scheduler::Entry Scheduler::pop() {
    std::pop_heap(queue_.begin(), queue_.end(), Later{});
    Entry e = std::move(queue_.back());
    queue_.pop_back();
    return e;
}

// Sheds stale entries. Run when the queue has doubled since the last sweep, so its cost is spread
// thinly over the pushes, and the queue never holds more than about twice what can still run.
void Scheduler::sweep() {
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [this](const Entry& e) { return isStale(e); }), queue_.end());
    std::make_heap(queue_.begin(), queue_.end(), Later{});
    sweepAt_ = std::max(kFirstSweep, queue_.size() * 2);
}

// ---------------------------------------------------------------- calls by name

void Scheduler::invoke(Component& target, const std::string& method, double now, float delay, float rate) {
    const MethodInfo* m = target.typeInfo().findMethod(method);
    if (!m || !m->call0) {
        log::error("Trying to invoke method " + target.typeInfo().name + "." + method + " couldn't be called.");
        return;
    }
    Entry e{now + delay, nextSeq_++, 0, Ref<Component>(&target), m, method, rate, generationOf(target.instanceId(), method)};
    books_[target.instanceId()].live[method] += 1;
    push(std::move(e));
}

// A component without a book has nothing queued, so there is nothing to cancel (and nothing to keep).
void Scheduler::cancel(const Component& target, const std::string& method) {
    auto book = books_.find(target.instanceId());
    if (book == books_.end()) return;
    book->second.generations[method] += 1;
    book->second.live.erase(method);
}

void Scheduler::cancelAll(const Component& target) {
    auto book = books_.find(target.instanceId());
    if (book == books_.end()) return;
    book->second.allGeneration += 1;
    book->second.live.clear();
}

bool Scheduler::isInvoking(const Component& target, const std::string& method) const {
    auto book = books_.find(target.instanceId());
    if (book == books_.end()) return false;
    auto m = book->second.live.find(method);
    return m != book->second.live.end() && m->second > 0;
}

void Scheduler::forget(const Component& target) {
    books_.erase(target.instanceId());
    if (!sequences_.empty()) stopSequences(target);
}

// ---------------------------------------------------------------- sequences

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
            if (sequences_.count(id)) push(Entry{now + step.waitAfter, nextSeq_++, id, Ref<Component>(c), nullptr, std::string(), 0, {}});
            return;
        }
    }
}

// ---------------------------------------------------------------- the frame's pass

void Scheduler::run(double now) {
    const std::uint64_t limit = nextSeq_;   // what this pass adds waits for the next frame
    // Due times and frame times are sums of float steps: a call due within a microsecond of this
    // frame's time is due now, so "every 0.15 s" does not slip a frame on rounding.
    const double dueBy = now + 1e-6;
    std::vector<Entry> later;
    while (!queue_.empty() && queue_.front().due <= dueBy) {
        Entry e = pop();
        if (e.seq >= limit) { later.push_back(std::move(e)); continue; }
        if (e.sequenceId != 0) {
            if (sequences_.count(e.sequenceId)) advanceSequence(e.sequenceId, now);
            continue;
        }
        Component* c = e.target.get();
        if (!c) continue;
        std::uint64_t cid = c->instanceId();
        if (!(generationOf(cid, e.name) == e.generation)) continue;
        bool repeat = e.rate > 0;
        if (!repeat) {
            auto book = books_.find(cid);
            if (book != books_.end()) {
                auto m = book->second.live.find(e.name);
                if (m != book->second.live.end() && --m->second <= 0) book->second.live.erase(m);
            }
        } else {
            // Queue the next run first, so a call that cancels its own name also cancels this one.
            Entry next = e;
            next.due = (e.hasRun ? e.due : now) + e.rate;
            next.hasRun = true;
            next.seq = nextSeq_++;
            push(std::move(next));
        }
        e.method->call0(*c);
    }
    for (auto& e : later) push(std::move(e));
}

void Scheduler::clear() {
    queue_.clear();
    sweepAt_ = kFirstSweep;
    books_.clear();
    sequences_.clear();
}

}  // namespace engine
