/*
 * Checks that log lines can be held back on one thread and released later from another. Each test
 * sets up a listener that records what reaches the log, while a hold diverts the lines of its own
 * thread into a vector for as long as it is in scope. Releasing that vector passes its lines to
 * the listener in their old order and empties it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace {
namespace log_test {

using engine::log::Level;

// Every line the listeners see, with the level's first letter.
struct Seen {
    std::vector<std::string> lines;
    int handle;
    Seen() {
        engine::log::setEcho(false);
        // The listener captures this, so the destructor has to remove it by its handle; a line
        // logged later would otherwise be pushed into a dead vector.
        handle = engine::log::addListener([this](Level level, const std::string& text) {
            lines.push_back(std::string(level == Level::Error ? "E " : level == Level::Warning ? "W " : "I ") + text);
        });
    }
    ~Seen() {
        engine::log::removeListener(handle);
        engine::log::setEcho(true);
    }
};

TEST(Log, LinesHeldOnAThreadComeOutInOrderWhereTheyAreReleased) {
    Seen seen;
    std::vector<engine::log::HeldLine> held;
    std::thread worker([&held] {
        engine::log::HoldOnThisThread hold(held);
        engine::log::warning("a model is missing a normal");
        engine::log::info("built");
        engine::log::error(std::string(engine::log::kMaxLineBytes + 100, 'x'));
    });
    // The join comes before held is read, since nothing here locks the vector the worker fills.
    worker.join();
    engine::log::info("window opened");   // this thread's lines pass straight on meanwhile
    ASSERT_EQ(seen.lines, (std::vector<std::string>{"I window opened"}));

    engine::log::release(held);
    ASSERT_EQ(seen.lines.size(), 4u);
    EXPECT_EQ(seen.lines[1], "W a model is missing a normal");
    EXPECT_EQ(seen.lines[2], "I built");
    EXPECT_EQ(seen.lines[3].substr(0, 3), "E x");
    // The text was 100 bytes over the limit, so a margin of 50 leaves room for the two-byte prefix
    // and still fails if nothing was cut.
    EXPECT_LT(seen.lines[3].size(), engine::log::kMaxLineBytes + 50) << "a held line is cut as a written one is";
    EXPECT_TRUE(held.empty());
    engine::log::release(held);
    EXPECT_EQ(seen.lines.size(), 4u) << "released lines are written once";
}

TEST(Log, AHoldEndsWithItsScopeAndNestedHoldsKeepTheirOwnLines) {
    Seen seen;
    std::vector<engine::log::HeldLine> outer, inner;
    {
        engine::log::HoldOnThisThread holdOuter(outer);
        engine::log::info("one");
        {
            engine::log::HoldOnThisThread holdInner(inner);
            engine::log::info("two");
        }
        engine::log::info("three");
    }
    engine::log::info("four");
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"I four"}));
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_EQ(outer[0].text, "one");
    EXPECT_EQ(outer[1].text, "three");
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].text, "two");
}

}  // namespace log_test
}  // namespace
