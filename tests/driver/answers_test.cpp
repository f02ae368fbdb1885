// Answers from the command line: the screen and the transcript show them as
// if they had been typed, and the input is not read for them.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_testing.h"
#include "driver/object_table.h"

namespace polyfold {
namespace {

struct Dialogue {
    ObjectDirectory dir;
    TestConsole test;
    Choice choice;
    std::string output;
    Dialogue(RendererKind renderer, std::string input, const Answers& answers,
             const std::vector<std::string>& names = {"Box01", "Front Wall"})
        : test({.renderer = renderer, .input = std::move(input)}) {
        int line = 2;
        for (const std::string& name : names) {
            append_entry(dir, name, line, 0);
            line += 18;
        }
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

// The table shows the CP437 byte 0x81 as "ü": --object "Müller" in UTF-8
// names that object as typing it at the prompt does, while a name that
// matches an entry byte for byte (as --list gives it back) is taken as it
// is, and a character without a CP437 glyph matches nothing.
TEST(Answers, AUtf8NameMatchesAsTyped) {
    const std::string cp437 = "M\x81ller";
    const std::string utf8 = "M\xc3\xbcller";
    struct Case {
        std::vector<std::string> names;
        std::string given;
        int entry;          // the chosen entry's place in `names`, -1 for none
        std::string typed;  // keys that give the same dialogue; empty when none do
    };
    const Case cases[] = {
        {{"Box01", cp437}, utf8, 1, utf8 + "\ny"},
        {{"Box01", cp437}, cp437, 1, utf8 + "\ny"},
        {{cp437, utf8}, utf8, 1, ""},                                 // the bytes first
        {{"Box01", cp437}, "M\xe2\x82\xacller", -1, ""},              // no glyph for €
        {{"Box01", cp437}, "m\xc3\xbcller", -1, "m\xc3\xbcller\ny"},  // case counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        for (const RendererKind renderer : {RendererKind::terminal, RendererKind::transcript}) {
            const Dialogue answered(renderer, "", {c.given, true}, c.names);
            ASSERT_EQ(answered.choice.outcome,
                      c.entry < 0 ? Choice::no_such_object : Choice::chosen);
            if (c.entry >= 0) {
                EXPECT_EQ(answered.choice.entry->Name, c.names[static_cast<std::size_t>(c.entry)]);
                EXPECT_EQ(answered.choice.name, answered.choice.entry->Name);
            }
            if (!c.typed.empty()) {
                const Dialogue typed(renderer, c.typed, {}, c.names);
                EXPECT_EQ(answered.output, typed.output);
                EXPECT_EQ(answered.choice.name, typed.choice.name);
            }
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
