// Answers from the command line: the screen and the transcript show them as
// if they had been typed, and the input is not read for them.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "console/console_testing.h"
#include "driver/object_table.h"

namespace polyfold {
namespace {

struct Dialogue {
    ObjectDirectory dir;
    TestConsole test;
    Choice choice;
    std::string output;
    Dialogue(RendererKind renderer, std::string input, const Answers& answers)
        : test({.renderer = renderer, .input = std::move(input)}) {
        append_entry(dir, "Box01", 2, 0);
        append_entry(dir, "Front Wall", 20, 0);
        show_object_table(test.console, dir);
        choice = choose_object(test.console, dir, answers);
        output = take_output(test);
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
        for (const RendererKind renderer : {RendererKind::terminal, RendererKind::transcript}) {
            const Dialogue typed(renderer, c.typed, {});
            const Dialogue answered(renderer, c.rest, c.answers);
            EXPECT_EQ(answered.output, typed.output) << c.typed;
            EXPECT_EQ(answered.test.console.screen.cells, typed.test.console.screen.cells)
                << c.typed;
            EXPECT_EQ(answered.choice.outcome, typed.choice.outcome) << c.typed;
            EXPECT_EQ(answered.choice.name, typed.choice.name);
            EXPECT_EQ(answered.choice.entry != nullptr, typed.choice.entry != nullptr);
        }
    }
}

TEST(Answers, AnAnsweredQuestionReadsNothing) {
    // The name comes from the input, the answer from the command line: what
    // follows the name stays unread.
    Dialogue d(RendererKind::transcript, "Box01\nxyz", {std::nullopt, true});
    EXPECT_EQ(d.choice.outcome, Choice::chosen);
    EXPECT_EQ(::lseek(d.test.in_fd, 0, SEEK_CUR), 6);  // the keys read
    EXPECT_TRUE(d.dir.first->CreateNormals);
    EXPECT_FALSE(d.dir.first->next->CreateNormals);
}

}  // namespace
}  // namespace polyfold
