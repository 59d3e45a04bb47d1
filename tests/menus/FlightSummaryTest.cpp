// The end-of-flight panel's figures: the flight's XP, the best XP of any flight and the new-best note.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Ui.h"
#include "menus/FlightSummary.h"
#include "progress/ScoreController.h"
#include "progress/StoredKeys.h"

namespace {
namespace flight_summary_test {

using engine::GameObject;
using engine::World;

namespace {

// A flight cut down to the score and a hidden panel with its three texts; the summary sits beside it.
struct SummaryRig {
    World w;
    ScoreController* score = nullptr;
    GameObject* panel = nullptr;
    FlightSummary* summary = nullptr;

    explicit SummaryRig(int storedBest) {
        // The stored best goes in before the score component exists, so whatever start-up reads
        // from the prefs is already this case's value.
        w.prefs().setInt(StoredKeys::kBestXpCount, storedBest);
        score = w.createObject("Score")->addComponent<ScoreController>();
        panel = w.createObject("FlightOver");
        panel->setActive(false);
        summary = w.createObject("MenuPause")->addComponent<FlightSummary>();
        summary->labelXP = text("XP");
        summary->labelBestXP = text("BestXP");
        GameObject* note = w.createObject("NewBest", &panel->transform());
        note->addComponent<engine::Text>()->text = "NEW BEST!";
        summary->newBest = note;
        // One frame lets the components start while the panel is still hidden; the tests change
        // the score and the panel after that.
        w.step(1.0f / 60);
    }
    engine::Text* text(const std::string& name) {
        GameObject* o = w.createObject(name, &panel->transform());
        auto* t = o->addComponent<engine::Text>();
        // A text the expected labels never use, so an untouched label can be told from a written
        // one.
        t->text = "placeholder";
        return t;
    }
    std::string label(const char* name) { return w.findPath(std::string("FlightOver/") + name)->getComponent<engine::Text>()->text; }
    bool noteShows() { return w.findPath("FlightOver/NewBest")->activeSelf(); }
};

}  // namespace

TEST(FlightSummary, ShowsTheFlightsXpAndTheBestWhenThePanelComesIntoView) {
    struct Case {
        const char* name;
        int storedBest;      // before the flight
        // A zero means no kill and is skipped by the loop below, so {5, 0} sends one setXP(5) and
        // {0, 0} sends none.
        int kills[2];        // XP of the flight's kills
        const char* xp;
        const char* best;
        bool newBest;
    };
    const Case cases[] = {
        {"no kill, an earlier best", 100, {0, 0}, "XP: 0", "BEST XP: 100", false},
        {"below the best", 100, {20, 15}, "XP: 35", "BEST XP: 100", false},
        {"equal to the best: not a new one", 35, {20, 15}, "XP: 35", "BEST XP: 35", false},
        {"above the best", 30, {20, 15}, "XP: 35", "BEST XP: 35", true},
        {"the first flight ever", 0, {5, 0}, "XP: 5", "BEST XP: 5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case keeps the XP and the stored best of one row out of the next.
        SummaryRig rig(c.storedBest);
        // Kills add up: 20 and then 15 must read "XP: 35", which beats a best of 30 but only
        // equals one of 35.
        for (int xp : c.kills)
            if (xp) rig.score->setXP(xp);
        rig.w.step(1.0f / 60);
        EXPECT_EQ(rig.label("XP"), "placeholder") << "nothing is written while the panel is hidden";
        rig.panel->setActive(true);
        // Showing the panel is not enough by itself; the labels are read after a frame has run
        // with it active.
        rig.w.step(1.0f / 60);
        EXPECT_EQ(rig.label("XP"), c.xp);
        EXPECT_EQ(rig.label("BestXP"), c.best);
        EXPECT_EQ(rig.noteShows(), c.newBest);
    }
}

TEST(FlightSummary, RefreshesEachTimeThePanelShowsAgain) {
    SummaryRig rig(50);
    rig.panel->setActive(true);
    rig.w.step(1.0f / 60);
    EXPECT_EQ(rig.label("XP"), "XP: 0");
    // The panel has to spend a frame hidden, so that the summary can meet it coming into view a
    // second time.
    rig.panel->setActive(false);
    rig.w.step(1.0f / 60);
    // This XP arrives after the first showing wrote "XP: 0". The second showing must pick it up,
    // and 60 beats the stored 50, so the note appears too.
    rig.score->setXP(60);
    rig.panel->setActive(true);
    rig.w.step(1.0f / 60);
    EXPECT_EQ(rig.label("XP"), "XP: 60");
    EXPECT_EQ(rig.label("BestXP"), "BEST XP: 60");
    EXPECT_TRUE(rig.noteShows());
}

}  // namespace flight_summary_test
}  // namespace
