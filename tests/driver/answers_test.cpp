// Answers from the command line: the screen and the transcript show them as
// if they had been typed, and the input is not read for them.
#include <gtest/gtest.h>

#include <string>

#include "driver/object_table.h"

namespace polyfold {
namespace {

struct Dialogue {
    ObjectDirectory dir;
    Console console;
    Choice choice;
    Dialogue(Renderer renderer, std::string input, const Answers& answers) {
        open_test_console(console, renderer, 25, std::move(input));
        append_entry(dir, "Box01", 2, 0);
        append_entry(dir, "Front Wall", 20, 0);
        show_object_table(console, dir);
        choice = choose_object(console, dir, answers);
        flush(console);
    }
    ~Dialogue() { release_all(dir); }
};

TEST(Answers, LookAsIfTyped) {
    struct Case {
        std::string typed;  // the whole dialogue from the keyboard
        std::string rest;   // the input left for what the answers leave open
        Answers answers;
    };
    const Case cases[] = {
        {"Front Wall\ny", "", {"Front Wall", true}},
        {"Box01\nn", "n", {"Box01", std::nullopt}},
        {"Box01\nN", "Box01\nY", {std::nullopt, false}},  // the Y is never read
        {"Box02\ny", "", {"Box02", true}},                // no such object
    };
    for (const Case& c : cases) {
        for (const Renderer renderer : {Renderer::terminal, Renderer::transcript}) {
            const Dialogue typed(renderer, c.typed, {});
            const Dialogue answered(renderer, c.rest, c.answers);
            EXPECT_EQ(answered.console.captured, typed.console.captured) << c.typed;
            EXPECT_EQ(answered.console.screen.cells, typed.console.screen.cells) << c.typed;
            EXPECT_EQ(answered.choice.outcome, typed.choice.outcome) << c.typed;
            EXPECT_EQ(answered.choice.name, typed.choice.name);
            EXPECT_EQ(answered.choice.entry != nullptr, typed.choice.entry != nullptr);
        }
    }
}

TEST(Answers, AnAnsweredQuestionReadsNothing) {
    // The name comes from the input, the answer from the command line: what
    // follows the name stays unread.
    Dialogue d(Renderer::transcript, "Box01\nxyz", {std::nullopt, true});
    EXPECT_EQ(d.choice.outcome, Choice::chosen);
    EXPECT_EQ(d.console.scripted_pos, 6u);
    EXPECT_TRUE(d.dir.first->CreateNormals);
    EXPECT_FALSE(d.dir.first->next->CreateNormals);
}

}  // namespace
}  // namespace polyfold
