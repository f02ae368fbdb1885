/*
 * Runs the object table and the questions for a name and for normals against a test console whose
 * keys are given in advance, then compares the cells of its screen. A test builds a Scene, appends
 * entries to its directory and calls show_object_table or choose_object. Rows and columns count
 * from 1 on a screen 80 columns wide, so longer texts show how the output wraps.
 */
#include "driver/object_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_testing.h"
#include "tests/support/program_text.h"

namespace polyfold {
namespace {

// The keys have to be given at construction, as they are moved into the test console. The
// destructor releases the entries that add has appended to dir.
struct Scene {
    ObjectDirectory dir;
    TestConsole test;
    // Refers into test, which therefore has to be declared before it.
    Console& console = test.console;
    explicit Scene(std::string input = "") : test({.input = std::move(input)}) {
        goto_xy(console, 19, 8);  // where the last gauge redraw leaves the cursor
    }
    ~Scene() { release_all(dir); }
    ObjectEntry& add(const std::string& name, std::uint16_t vertices, std::uint16_t faces) {
        ObjectEntry& e = append_entry(dir, name, 2, 0);
        e.VertexCount = vertices;
        e.FaceCount = faces;
        return e;
    }
};

using support::kRule;

TEST(ObjectTable, RowsFillTheScreenWidth) {
    Scene s;
    s.add("Box01", 8, 12);
    s.add("Front Wall", 65535, 0);
    s.add("", 0, 7);
    show_object_table(s.console, s.dir);
    const Screen& scr = s.console.screen;
    // The cursor starts on row 8, and the table begins on the row below it.
    EXPECT_EQ(row_text(scr, 9), kRule);
    EXPECT_EQ(row_text(scr, 10),
              "| Object name       | Number of vertices | Number of faces   | Create normals  |");
    EXPECT_EQ(row_text(scr, 11),
              "|-------------------|--------------------|-------------------|-----------------|");
    EXPECT_EQ(row_text(scr, 12),
              "| Box01             | 8                  | 12                | NO              |");
    // Five digits: 14 blanks in the vertex column; 0: 17 in the face column.
    EXPECT_EQ(row_text(scr, 13),
              "| Front Wall        | 65535              | 0                 | NO              |");
    EXPECT_EQ(row_text(scr, 14),
              "|                   | 0                  | 7                 | NO              |");
    EXPECT_EQ(row_text(scr, 15), kRule);
    EXPECT_EQ(row_text(scr, 16), "");  // the wrap and the line end leave one empty row
    EXPECT_EQ(cursor_row(s.console), 17);

    // Names, counts and the answer are highlighted; the bars are not.
    const auto high = [&scr](int col, int row) {
        return cell_at(scr, col, row).attr == Attr::high;
    };
    EXPECT_TRUE(high(3, 12));   // B of Box01
    EXPECT_TRUE(high(7, 12));   // 1 of Box01
    EXPECT_FALSE(high(8, 12));  // the blank behind it
    EXPECT_TRUE(high(23, 12));  // 8
    EXPECT_TRUE(high(44, 12));  // 1 of 12
    EXPECT_TRUE(high(64, 12));  // N of NO
    EXPECT_FALSE(high(1, 12));
    EXPECT_FALSE(high(80, 12));
}

TEST(ObjectTable, LongNameWrapsItsRow) {
    Scene s;
    s.add("ABCDEFGHIJKLMNOPQRST", 3, 1);  // 20 characters: no blanks behind, 82 in the row
    show_object_table(s.console, s.dir);
    // The name field is 18 characters wide, so a name of 20 makes the row 82 long. Its last two
    // characters, a blank and the bar, land on row 13; the closing rule finds room for 78 of its
    // 80 characters there and ends on row 14.
    EXPECT_EQ(row_text(s.console.screen, 12),
              "| ABCDEFGHIJKLMNOPQRST| 3                  | 1                 | NO");
    EXPECT_EQ(row_text(s.console.screen, 13), " |" + kRule.substr(0, 78));
    EXPECT_EQ(row_text(s.console.screen, 14), "--");
}

TEST(ObjectTable, EmptyDirectoryShowsTheFrameOfTheTable) {
    Scene s;
    show_object_table(s.console, s.dir);
    EXPECT_EQ(row_text(s.console.screen, 11).substr(0, 5), "|----");
    // Without entries the closing rule follows the heading's separator directly.
    EXPECT_EQ(row_text(s.console.screen, 12), kRule);
    EXPECT_EQ(row_text(s.console.screen, 13), "");
}

struct ChoiceCase {
    const char* what;
    std::string input;
    Choice::Outcome outcome;
    std::string name;
    std::vector<bool> normals;  // CreateNormals of the three entries afterwards
    std::string answer_row;     // the row behind the normals question
};

// Chooses among Box01, Wall and a second Box01 with the case's keys and
// checks the choice, the marks, the screen and the cursor.
void expect_choice(const ChoiceCase& k) {
    Scene s(k.input);
    ObjectEntry& first = s.add("Box01", 8, 12);
    s.add("Wall", 4, 2);
    s.add("Box01", 3, 1);
    // The rows checked below rest on this start: the name question on row 3, the normals question
    // on row 4, the rest from row 5 on.
    goto_xy(s.console, 1, 3);
    const Choice choice = choose_object(s.console, s.dir);
    EXPECT_EQ(choice.outcome, k.outcome) << k.what;
    EXPECT_EQ(choice.name, k.name) << k.what;
    std::vector<bool> normals;
    for (const ObjectEntry* e = s.dir.first; e != nullptr; e = e->next) {
        normals.push_back(e->CreateNormals);
    }
    EXPECT_EQ(normals, k.normals) << k.what;
    // The screen row comes back without trailing blanks, so the expected name loses its own. For a
    // name of blanks only, npos + 1 is 0 and nothing is left of it.
    EXPECT_EQ(row_text(s.console.screen, 3), "Enter object name you want to convert: " +
                                                 k.name.substr(0, k.name.find_last_not_of(' ') + 1))
        << k.what;
    EXPECT_EQ(row_text(s.console.screen, 4), k.answer_row) << k.what;
    if (k.outcome == Choice::chosen) {
        // Compared by address: the choice has to point at the entry in the list itself, and for
        // Box01 at the earlier of the two with that name.
        EXPECT_EQ(choice.entry, k.name == "Box01" ? &first : first.next) << k.what;
        EXPECT_EQ(cursor_row(s.console), 5) << k.what;
    } else if (k.outcome == Choice::no_such_object) {
        // One empty row below the answer, then the error with the name highlighted.
        EXPECT_EQ(row_text(s.console.screen, 5), "") << k.what;
        EXPECT_EQ(row_text(s.console.screen, 6),
                  "ERROR: Object with name " + k.name + " not found!")
            << k.what;
        // "ERROR: Object with name " takes 24 columns, so the name starts in column 25.
        EXPECT_EQ(cell_at(s.console.screen, 25, 6).attr, Attr::high) << k.what;
        EXPECT_NE(cell_at(s.console.screen, 24, 6).attr, Attr::high) << k.what;
    } else {
        EXPECT_EQ(row_text(s.console.screen, 5), "ERROR: No answer to the question!") << k.what;
    }
}

TEST(ChooseObject, TakesTheNormalsAnswer) {
    // The line feed ends the name, and the keys behind it go to the normals question, which passes
    // over anything but y and n. If the input runs out first, no entry is marked.
    const ChoiceCase cases[] = {
        {.what = "Y marks every entry of the name",
         .input = "Box01\ny",
         .outcome = Choice::chosen,
         .name = "Box01",
         .normals = {true, false, true},
         .answer_row = "Create normals? (Y/N) Y"},
        {.what = "lower-case n is echoed as N",
         .input = "Box01\nn",
         .outcome = Choice::chosen,
         .name = "Box01",
         .normals = {false, false, false},
         .answer_row = "Create normals? (Y/N) N"},
        {.what = "other keys and cursor keys wait",
         .input = "Wall\nx1\x1b[A\x1b[BY",
         .outcome = Choice::chosen,
         .name = "Wall",
         .normals = {false, true, false},
         .answer_row = "Create normals? (Y/N) Y"},
        {.what = "no answer at the end of input",
         .input = "Box01\nq",
         .outcome = Choice::no_answer,
         .name = "Box01",
         .normals = {false, false, false},
         .answer_row = "Create normals? (Y/N)"},
    };
    for (const ChoiceCase& k : cases) {
        expect_choice(k);
    }
}

TEST(ChooseObject, MatchesTheNameExactly) {
    // The answer row shows Y although no entry matches: the normals question is asked before an
    // unknown name is reported, and the marks stay false.
    const ChoiceCase cases[] = {
        {.what = "case matters",
         .input = "box01\ny",
         .outcome = Choice::no_such_object,
         .name = "box01",
         .normals = {false, false, false},
         .answer_row = "Create normals? (Y/N) Y"},
        {.what = "a trailing blank matters",
         .input = "Box01 \ny",
         .outcome = Choice::no_such_object,
         .name = "Box01 ",
         .normals = {false, false, false},
         .answer_row = "Create normals? (Y/N) Y"},
    };
    for (const ChoiceCase& k : cases) {
        expect_choice(k);
    }
}

TEST(ChooseObject, EmptyDirectoryMatchesNothingNotEvenTheEmptyName) {
    Scene s("\ny");
    const Choice choice = choose_object(s.console, s.dir);
    EXPECT_EQ(choice.outcome, Choice::no_such_object);
    EXPECT_EQ(choice.name, "");
}

}  // namespace
}  // namespace polyfold
