// Calls by name after a delay or at a period, and timed sequences, in game time.
// Queued as (due time, sequence number) so equal due times run in the order they were asked for.
// Each entry runs at most once per frame; a repeating entry keeps its cadence (due += period) from its
// first run: a call asked for during a frame's updates first runs at the next frame's scheduled calls,
// and "every 0.15 s" counts from there, so the steps stay evenly spaced.
// Cancelling bumps a generation for (component, name), so stale entries are dropped when they surface.
//
// Memory stays in step with what is live: a destroyed component's bookkeeping goes with it (forget),
// and the queue sheds entries that can never run (cancelled, or for destroyed components) whenever it
// has doubled since it was last swept, so a long session never piles up dead entries.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace engine {

class Component;
struct MethodInfo;

class Scheduler {
public:
    void invoke(Component& target, const std::string& method, double now, float delay, float rate);
    void cancel(const Component& target, const std::string& method);
    void cancelAll(const Component& target);
    bool isInvoking(const Component& target, const std::string& method) const;

    void startSequence(Component& target, Sequence sequence, double now);
    void stopSequences(const Component& target);

    // Drops everything kept for a component that has been destroyed: its generations, its pending
    // counts and its sequences. Its queued entries can no longer run and go at the next sweep.
    void forget(const Component& target);

    // Runs everything due at `now` (the frame's game time).
    void run(double now);
    // Drops queued entries that can never run. The queue does this by itself whenever it has doubled;
    // a scene change asks for it at once, since a whole scene's calls just went stale.
    void sweep();
    void clear();

    // Queued entries, including stale ones not yet swept.
    std::size_t pendingCount() const { return queue_.size(); }
    // Components the scheduler keeps bookkeeping for (each has invoked, cancelled or sequenced).
    std::size_t trackedComponents() const { return books_.size(); }
    std::size_t runningSequences() const { return sequences_.size(); }

private:
    // A call's generation: the component's cancel-all count and the name's cancel count when queued.
    struct Generation {
        std::uint32_t all = 0;
        std::uint32_t name = 0;
        bool operator==(const Generation& o) const { return all == o.all && name == o.name; }
    };
    struct Entry {
        double due;
        std::uint64_t seq;
        std::uint64_t sequenceId;   // 0 for a call by name
        Ref<Component> target;
        const MethodInfo* method;
        std::string name;
        double rate;
        Generation generation;
        bool hasRun = false;        // repeating calls: the grid is anchored where the first run happened
    };
    // Min-heap order: the earliest due time first, then the earliest request.
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
    };
    // What is kept per component.
    struct Book {
        std::uint32_t allGeneration = 0;                            // cancelInvoke() with no name
        std::unordered_map<std::string, std::uint32_t> generations; // cancelInvoke(name)
        std::unordered_map<std::string, int> live;                  // pending calls per name
    };
    struct Running {
        Ref<Component> target;
        Sequence sequence;
        std::size_t next = 0;
    };

    Generation generationOf(std::uint64_t componentId, const std::string& name) const;
    bool isStale(const Entry& e) const;
    void push(Entry e);
    Entry pop();
    void advanceSequence(std::uint64_t id, double now);

    std::vector<Entry> queue_;   // a heap under Later
    std::size_t sweepAt_ = kFirstSweep;
    std::unordered_map<std::uint64_t, Book> books_;
    std::unordered_map<std::uint64_t, Running> sequences_;
    std::uint64_t nextSeq_ = 1;
    std::uint64_t nextSequenceId_ = 1;

    static constexpr std::size_t kFirstSweep = 256;
};

}  // namespace engine
