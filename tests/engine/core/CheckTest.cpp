/*
 * Exercises the engine's check macro from failure to report. A failing condition is handed to the
 * installed handler, and the tests swap that handler: one that throws lets them read the report in
 * a catch block, while the aborting ones need a death test. ScopedHandler ties a swap to a block,
 * so one test's handler does not leak into the next. LogCapture collects the error lines
 * meanwhile, to compare with the exception's text. The last test applies the same machinery to
 * references, whose operators run a check of their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CoreTestComponents.h"
#include "engine/core/Check.h"
#include "engine/core/Log.h"

namespace {
namespace check_test {

using engine::CheckFailure;
using engine::GameObject;
using engine::Ref;
using engine::World;

namespace {

constexpr float kDt = 1.0f / 60;

// The log lines written while it lives.
struct LogCapture {
    std::vector<std::string> errors;
    int handle;
    LogCapture() {
        engine::log::setEcho(false);
        // The listener keeps this object's address, so a capture has to stay where it was built
        // until its destructor takes the listener off.
        handle = engine::log::addListener([this](engine::log::Level level, const std::string& text) {
            if (level == engine::log::Level::Error) errors.push_back(text);
        });
    }
    ~LogCapture() {
        engine::log::removeListener(handle);
        engine::log::setEcho(true);
    }
};

int gLine = 0;
void checkThatFails(int value) {
    // Records the line of the check below, so the two must stay on neighbouring lines; anything
    // put between them makes the line comparison fail.
    gLine = __LINE__ + 1;
    KESTRAVA_CHECK(value > 10, "value was " + std::to_string(value));
}

// Counts calls of countedMessage(), which shows whether the macro evaluated its message argument.
int gMessagesBuilt = 0;
std::string countedMessage() {
    ++gMessagesBuilt;
    return "built";
}

TEST(EngineCheck, AFailureReportsWhereAndWhatToTheHandlerAndTheLog) {
    engine::check::ScopedHandler throwing(engine::check::throwOnFailure);
    LogCapture log;
    try {
        checkThatFails(3);
        FAIL() << "the check let a false condition through";
    } catch (const CheckFailure& e) {
        const engine::CheckReport& r = e.report();
        EXPECT_NE(std::strstr(r.file, "CheckTest.cpp"), nullptr) << r.file;
        EXPECT_EQ(r.line, gLine);
        EXPECT_STREQ(r.function, "checkThatFails");
        EXPECT_STREQ(r.condition, "value > 10");
        EXPECT_EQ(r.what, "value was 3");
        // The place, function, message and condition must appear in this order in what(), with
        // text allowed around them.
        std::string where = std::string(r.file) + ":" + std::to_string(gLine) + " in checkThatFails: value was 3 (value > 10)";
        EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0], e.what());
    }
}

TEST(EngineCheck, AConditionThatHoldsCostsNoMessage) {
    engine::check::ScopedHandler throwing(engine::check::throwOnFailure);
    gMessagesBuilt = 0;
    // The condition holds for i = 0, 1 and 2, so the message expression must not be evaluated at
    // all.
    for (int i = 0; i < 3; ++i) KESTRAVA_CHECK(i < 3, countedMessage());
    EXPECT_EQ(gMessagesBuilt, 0);
    // The count is still 0 here, so the condition fails and the message is built once, which takes
    // the count to 1.
    EXPECT_THROW(KESTRAVA_CHECK(gMessagesBuilt > 0, countedMessage()), CheckFailure);
    EXPECT_EQ(gMessagesBuilt, 1);
}

TEST(EngineCheck, AScopedHandlerGivesTheOneBeforeItBack) {
    engine::check::Handler outer = engine::check::setHandler(engine::check::throwOnFailure);
    {
        engine::check::ScopedHandler inner(engine::check::logAndAbort);
        // setHandler() returns the handler it replaces, so setting logAndAbort over itself reads
        // the current one without changing it.
        EXPECT_EQ(engine::check::setHandler(engine::check::logAndAbort), engine::check::logAndAbort);
    }
    // Reads what the inner scope put back and restores the handler from before the test in the
    // same call.
    EXPECT_EQ(engine::check::setHandler(outer), engine::check::throwOnFailure);
}

// The default handler stays on in every build type: it logs where and what, then aborts.
TEST(EngineCheckDeathTest, TheDefaultHandlerLogsAndAborts) {
    // In this style the child process runs the test binary again from the start up to the death
    // statement, instead of continuing from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    engine::check::ScopedHandler defaults(nullptr);
    EXPECT_DEATH(checkThatFails(4), "engine check failed at .*CheckTest.cpp:[0-9]+ in checkThatFails: value was 4");
}

TEST(EngineCheckDeathTest, AHandlerThatReturnsStillStopsTheGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // This handler neither throws nor aborts, so the death has to come from the check itself once
    // the handler is back. The empty pattern accepts whatever output there is.
    engine::check::ScopedHandler returning([](const engine::CheckReport&) {});
    EXPECT_DEATH(checkThatFails(5), "");
}

// Following a reference is a check: one to an object that is gone, or one never set, stops the game
// instead of reading as null; get() and the bool test still read it as empty.
TEST(EngineCheck, FollowingADeadOrEmptyReferenceIsCaught) {
    engine::check::ScopedHandler throwing(engine::check::throwOnFailure);
    LogCapture log;
    World w;
    GameObject* target = w.createObject("target");
    auto* probe = target->addComponent<ProbeComponent>();
    Ref<GameObject> object(target);
    Ref<ProbeComponent> component(probe);
    Ref<GameObject> never;
    w.step(kDt);

    EXPECT_EQ(object->name, "target");
    EXPECT_EQ(&(*component), probe);
    w.destroy(target);
    EXPECT_EQ(object->name, "target") << "still followed until the end of the frame";
    w.step(kDt);

    struct Case { const char* name; std::function<void()> follow; const char* what; };
    const Case cases[] = {
        {"arrow on a destroyed object", [&] { (void)object->name; }, "destroyed"},
        {"star on a destroyed component", [&] { (void)*component; }, "destroyed"},
        {"arrow on a destroyed component", [&] { (void)component->label; }, "destroyed"},
        {"arrow on a reference never set", [&] { (void)never->name; }, "empty"},
        {"star on a reference never set", [&] { (void)*never; }, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.follow();
            // Adds a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "followed without a check";
        } catch (const CheckFailure& e) {
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
            // The check sits in the reference's own operators, so the report names their header
            // and not the line that followed the reference.
            EXPECT_NE(std::strstr(e.report().file, "Object.h"), nullptr) << e.report().file;
        }
    }
    EXPECT_EQ(object.get(), nullptr);
    EXPECT_EQ(component.get(), nullptr);
    EXPECT_FALSE(object);
    // isSet() tells a reference whose target is gone from one that never had a target; both read
    // as empty.
    EXPECT_TRUE(object.isSet());
    // One error line for each followed case: the get() and bool reads just above must not have
    // logged any.
    EXPECT_EQ(log.errors.size(), std::size(cases));
}

}  // namespace

}  // namespace check_test
}  // namespace
