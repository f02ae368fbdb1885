/*
 * These tests pin down how a command line is cut up and judged. The first group hands
 * split_arguments a small table, so options with and without values are tried apart from
 * polyfold's own; the second runs parse_command_line with the real options. A case lists the words
 * after the program name and compares either the parsed result or the exact error text. An empty
 * error stands for success, so most cases check it along with the values.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace polyfold {
namespace {

// A table of its own, so that the split is tried on options with and
// without values whatever polyfold's options are.
constexpr OptionRow kTestRows[] = {
    {"flag", 'f', false},
    {"value", 'v', true},
    {"long-only", 0, true},
};

// args holds no program name: the first entry is already the first argument. The pointers must
// stay valid during the call, which string literals do.
SplitArguments split(const std::vector<const char*>& args) {
    return split_arguments(static_cast<int>(args.size()), args.data(), kTestRows);
}

// The options as "name=value" words, for comparing.
std::vector<std::string> given(const SplitArguments& s) {
    std::vector<std::string> words;
    for (const GivenOption& o : s.options) {
        // A flag gives its bare name, while an option with a value keeps the "=" even when the
        // value is empty. So "value=" shows that an empty value was taken, and "value" could not
        // be mistaken for it.
        words.push_back(std::string(o.row->name) + (o.row->takes_value ? "=" + o.value : ""));
    }
    return words;
}

// The first word that is not an option or an option's value is the file name, and from there on
// words are positional. Options must come out in the order given, repeats included: the fourth
// case yields three entries for "value".
TEST(SplitArguments, OptionsBeforeTheFileNameAndPositionalFromItOn) {
    struct Case {
        std::vector<const char*> args;
        std::vector<std::string> options;
        std::vector<std::string> positional;
    };
    // A long option's value starts after the first "=", so "--value=a=b" gives "a=b". A short one
    // may have it attached, as "-vc" gives "c", or in the next word, which is taken even if it
    // looks like an option: "-v", "-d" gives "-d".
    const Case cases[] = {
        {{"box.asc"}, {}, {"box.asc"}},
        {{"-f", "box.asc", "100"}, {"flag"}, {"box.asc", "100"}},
        {{"--flag", "--value", "x y", "box.asc"}, {"flag", "value=x y"}, {"box.asc"}},
        {{"--value=a=b", "-vc", "-v", "-d", "box.asc"},
         {"value=a=b", "value=c", "value=-d"},
         {"box.asc"}},
        {{"--value", "", "box.asc"}, {"value="}, {"box.asc"}},
        {{"--long-only", "-", "box.asc"}, {"long-only=-"}, {"box.asc"}},
        // Negative numbers and hexadecimal ones stay positional.
        {{"box.asc", "100", "-1", "-$10", "-", "- 5"},
         {},
         {"box.asc", "100", "-1", "-$10", "-", "- 5"}},
        // Names that do not look like options are file names.
        {{"-1.asc"}, {}, {"-1.asc"}},
        // "--" ends the options: what follows is positional, option-like or not.
        {{"-f", "--", "-x.asc", "-f", "--"}, {"flag"}, {"-x.asc", "-f", "--"}},
        {{"--", "--flag"}, {}, {"--flag"}},
        {{}, {}, {}},
        {{"--flag"}, {"flag"}, {}},
    };
    for (const Case& c : cases) {
        const SplitArguments s = split(c.args);
        // The message shows the number of arguments and not the first of them, because one case
        // has no arguments and front() on an empty vector is undefined.
        EXPECT_EQ(s.error, "") << c.args.size();
        EXPECT_EQ(given(s), c.options);
        EXPECT_EQ(s.positional, c.positional);
    }
}

// Errors name the option as it was typed, but without an attached value: "--bogus=1" is reported
// as "--bogus". A short word is reported whole, so "-fz" is unknown as "-fz" even though "-f"
// exists and takes no value.
TEST(SplitArguments, UsageErrorsNameTheArgument) {
    struct Case {
        std::vector<const char*> args;
        std::string error;
    };
    // An option after the file name is an error of its own, which names both words. A lone "-"
    // counts as a file name here, so "-f" behind it is refused. The last case shows that after
    // "--" the same layout is accepted.
    const Case cases[] = {
        {{"--bogus", "box.asc"}, "unknown option --bogus"},
        {{"--bogus=1", "box.asc"}, "unknown option --bogus"},
        {{"-x.asc"}, "unknown option -x.asc"},
        {{"-fz", "box.asc"}, "unknown option -fz"},
        {{"--fla", "box.asc"}, "unknown option --fla"},  // no abbreviations
        {{"--flag=1", "box.asc"}, "option --flag takes no value"},
        {{"--value"}, "option --value needs a value"},
        {{"-v"}, "option -v needs a value"},
        // "--" is never taken as a value.
        {{"--value", "--", "box.asc"}, "option --value needs a value"},
        {{"box.asc", "-f"}, "option -f comes after the file name box.asc; options go before it"},
        {{"box.asc", "100", "--value", "x"},
         "option --value comes after the file name box.asc; options go before it"},
        {{"box.asc", "--"}, "option -- comes after the file name box.asc; options go before it"},
        {{"-", "-f"}, "option -f comes after the file name -; options go before it"},
        {{"--", "a.asc", "1"}, ""},
    };
    for (const Case& c : cases) {
        // front() needs at least one argument, so a case added to this table must not have an
        // empty list.
        EXPECT_EQ(split(c.args).error, c.error) << c.args.front();
    }
}

// Like split(), but with polyfold's own option table and the checks on values and combinations
// that come after the split.
CommandLine parse(const std::vector<const char*>& args) {
    return parse_command_line(static_cast<int>(args.size()), args.data());
}

TEST(ParseCommandLine, HelpAndVersionNeedNothingElse) {
    for (const char* arg : {"-h", "--help"}) {
        const CommandLine c = parse({arg});
        EXPECT_EQ(c.error, "");
        EXPECT_TRUE(c.options.help);
    }
    for (const char* arg : {"-V", "--version"}) {
        const CommandLine c = parse({arg});
        EXPECT_EQ(c.error, "");
        EXPECT_TRUE(c.options.version);
    }
    // Numbers and a file behind them do not matter; a wrong option still does.
    EXPECT_TRUE(parse({"--help", "256"}).options.help);
    // Asking for help does not hide a usage error, so a script that misspells an option still
    // hears of it.
    EXPECT_EQ(parse({"--help", "--bogus"}).error, "unknown option --bogus");
}

// With no option given, parsing reports neither a missing file nor too many numbers, and
// options.any stays false. "--" alone does not count as an option. Compare
// WithOptionsTheArgumentCountIsAUsageError, where the same counts are errors.
TEST(ParseCommandLine, WithoutOptionsTheRunChecksTheArgumentCount) {
    for (const std::vector<const char*>& args : std::vector<std::vector<const char*>>{
             {}, {"a.asc", "1", "2", "3", "4", "5"}, {"--"}, {"--", "-x.asc"}}) {
        const CommandLine c = parse(args);
        EXPECT_EQ(c.error, "");
        EXPECT_FALSE(c.options.any);
    }
    EXPECT_EQ(parse({"--", "-x.asc", "7"}).options.positional,
              (std::vector<std::string>{"-x.asc", "7"}));
}

// When an option is repeated the last one wins, and --normals and --no-normals set one shared
// answer. A conversion is fully answered once both the object and the normals are given; either
// alone leaves a question open.
TEST(ParseCommandLine, AnswersAndTheirLastValue) {
    const CommandLine c =
        parse({"--object", "Box", "--normals", "--object=Front Wall", "--no-normals", "s.asc"});
    EXPECT_EQ(c.error, "");
    EXPECT_EQ(c.options.object, "Front Wall");
    EXPECT_EQ(c.options.normals, false);
    EXPECT_TRUE(answers_every_question(c.options));
    EXPECT_FALSE(answers_every_question(parse({"--object", "Box", "s.asc"}).options));
    EXPECT_FALSE(answers_every_question(parse({"--normals", "s.asc"}).options));
    // An empty name is a name.
    EXPECT_EQ(parse({"--object", "", "s.asc"}).options.object, "");
}

TEST(ParseCommandLine, NumberOptionsTakeAPositiveWholeNumberUpToTheirMost) {
    struct NumberOption {
        std::string name;
        // A pointer to the member of Options that the option fills, so one loop can check
        // different fields.
        std::int32_t Options::*field;
        std::vector<std::pair<const char*, std::int32_t>> valid;
        std::string too_large;
        std::string most;
    };
    // The largest valid value and the first one beyond it stand side by side: 64 and 65 for
    // --threads, 2147483647 and 2147483648 for --multiply. Leading zeros do not make a number
    // octal or too long: "0001000" is 1000.
    const std::vector<NumberOption> numbers = {
        {"--multiply",
         &Options::multiply,
         {{"1", 1}, {"1000", 1000}, {"0001000", 1000}, {"2147483647", 2147483647}},
         "2147483648",
         "2147483647"},
        {"--threads", &Options::threads, {{"1", 1}, {"04", 4}, {"64", 64}}, "65", "64"},
    };
    for (const NumberOption& n : numbers) {
        for (const auto& [text, value] : n.valid) {
            const CommandLine c = parse({n.name.c_str(), text, "s.asc"});
            EXPECT_EQ(c.error, "") << n.name << " " << text;
            EXPECT_EQ(c.options.*n.field, value) << n.name << " " << text;
        }
        // The whole text must be digits: a sign, a leading blank, a fraction or an exponent is
        // refused, not cut short. The message quotes the text, so an empty value shows as "".
        for (const std::string& text : {std::string("0"), std::string("-5"), std::string("+3"),
                                        std::string("abc"), std::string("1.5"), std::string("1e3"),
                                        n.too_large, std::string(""), std::string(" 7")}) {
            EXPECT_EQ(
                parse({n.name.c_str(), text.c_str(), "s.asc"}).error,
                n.name + " needs a whole number from 1 to " + n.most + ", not \"" + text + "\"");
        }
        // Zero means that the option was not given. It cannot clash with a given value, since 0
        // itself is refused above.
        EXPECT_EQ(parse({"s.asc"}).options.*n.field, 0);
    }
    // The threads change nothing that --list leaves out.
    EXPECT_EQ(parse({"--list", "--threads", "3", "s.asc"}).error, "");
}

// The message puts --list first whichever order the options came in, and uses the long name even
// where -o was typed. --normals and --no-normals share one message. Numbers after the file name
// are accepted.
TEST(ParseCommandLine, ListExcludesWhatOnlyAConversionUses) {
    EXPECT_EQ(parse({"--list", "--lenient", "s.asc", "200"}).error, "");
    EXPECT_EQ(parse({"--list", "--object", "A", "s.asc"}).error,
              "--list cannot be combined with --object");
    EXPECT_EQ(parse({"--normals", "--list", "s.asc"}).error,
              "--list cannot be combined with --normals or --no-normals");
    EXPECT_EQ(parse({"--list", "--multiply", "10", "s.asc"}).error,
              "--list cannot be combined with --multiply");
    EXPECT_EQ(parse({"--list", "-o", "x", "s.asc"}).error,
              "--list cannot be combined with --output");
    EXPECT_EQ(parse({"--list", "--all", "s.asc"}).error, "--list cannot be combined with --all");
}

TEST(ParseCommandLine, AllTakesAFolderAndNoName) {
    EXPECT_EQ(parse({"--all", "-o", ".", "s.asc"}).error, "");
    // The folder is looked up while parsing, so a missing one is reported before the scene is
    // read. "." passes since it exists.
    EXPECT_EQ(parse({"--all", "-o", "/nonexistent-folder", "s.asc"}).error,
              "with --all, --output names a folder, and there is none called /nonexistent-folder");
    EXPECT_EQ(parse({"--all", "--object", "A", "s.asc"}).error,
              "--all cannot be combined with --object");
    // --all settles which objects to convert but not the normals, so one question remains until
    // --normals or --no-normals is given. --list converts nothing and leaves no question open.
    EXPECT_FALSE(answers_every_question(parse({"--all", "s.asc"}).options));
    EXPECT_TRUE(answers_every_question(parse({"--all", "--no-normals", "s.asc"}).options));
    EXPECT_TRUE(answers_every_question(parse({"--list", "s.asc"}).options));
}

// An empty output name is a usage error, before anything is read, in every
// form and whatever else is given.
TEST(ParseCommandLine, OutputNeedsANonEmptyName) {
    const std::string error = "--output needs a file or folder name, not an empty one";
    EXPECT_EQ(parse({"-o", "", "s.asc"}).error, error);
    EXPECT_EQ(parse({"--output", "", "s.asc"}).error, error);
    EXPECT_EQ(parse({"--output=", "s.asc"}).error, error);
    EXPECT_EQ(parse({"--all", "-o", "", "s.asc"}).error, error);
    EXPECT_EQ(parse({"-o", "", "--object", "A", "--normals", "s.asc"}).error, error);
    EXPECT_EQ(parse({"-o", "x.qmx", "s.asc"}).error, "");
}

TEST(ParseCommandLine, WithOptionsTheArgumentCountIsAUsageError) {
    EXPECT_EQ(parse({"--normals"}).error, "no scene file given");
    EXPECT_EQ(parse({"--normals", "--"}).error, "no scene file given");
    // One file name and four numbers are the most that fit; the fifth number in the next case is
    // the first one too many.
    EXPECT_EQ(parse({"--normals", "s.asc", "1", "2", "3", "4"}).error, "");
    EXPECT_EQ(parse({"--normals", "s.asc", "1", "2", "3", "4", "5"}).error,
              "too many arguments: at most four numbers follow the file name");
}

}  // namespace
}  // namespace polyfold
