#include "output/output_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace polyfold {
namespace {

TEST(OutputNames, BaseNameDropsTheLastFourCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"box.asc", "box"},
        {"BOX.ASC", "BOX"},
        {"A.AS", ""},
        {"ABC", "ABC"},
        {"AB", "AB"},
        {"MODEL.AS", "MODE"},
        {"dir/box.asc", "dir/box"},
    };
    for (const auto& [name, base] : cases) {
        EXPECT_EQ(output_base_name(name), base) << name;
    }
}

TEST(OutputNames, OutputOptionNamesTheFileOrItsFolder) {
    support::TempDir dir;
    const std::string folder = dir.path();
    struct Case {
        std::string value, default_path, path;
    };
    const Case cases[] = {
        {"out.qmx", "scene.qmx", "out.qmx"},
        {"out", "scene.qmx", "out"},
        {"out.mesh", "scene.qmx", "out.mesh"},
        {"OUT.QMX", "scene.qmx", "OUT.QMX"},
        {"sub/", "x/scene.qmx", "sub/scene.qmx"},
        {folder, "x/scene.qmx", folder + "/scene.qmx"},
        {folder + "/", "scene.qmx", folder + "/scene.qmx"},
        {folder + "/m.qmx", "scene.qmx", folder + "/m.qmx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(output_path_from_option(c.value, c.default_path), c.path) << c.value;
    }
}

TEST(OutputNames, ObjectNamesBecomeSafeFileNameParts) {
    EXPECT_EQ(file_name_part("Box01"), "Box01");
    EXPECT_EQ(file_name_part("Front Wall"), "Front_Wall");
    EXPECT_EQ(file_name_part(".a-b_c.9Z"), ".a-b_c.9Z");
    EXPECT_EQ(file_name_part("a/b\\c*?"), "a_b_c__");
    EXPECT_EQ(file_name_part("caf\xc3\xa9"), "caf__");  // every byte on its own
    EXPECT_EQ(file_name_part(std::string("\0\t", 2)), "__");
    EXPECT_EQ(file_name_part(""), "_");
}

TEST(OutputNames, EveryObjectGetsAFileOfItsOwn) {
    const std::vector<std::string> d = {"Box01", "Front Wall", "Front_Wall", "Box01-2",
                                        "Box01", "",           "Front Wall"};
    const std::vector<std::string> beside = {
        "scene-Box01",   "scene-Front_Wall", "scene-Front_Wall-2", "scene-Box01-2",
        "scene-Box01-3", "scene-_",          "scene-Front_Wall-3"};
    EXPECT_EQ(all_output_bases(d, "scene", std::nullopt), beside);

    const std::vector<std::string> one = {"Box01"};
    EXPECT_EQ(all_output_bases(one, "in/scene", std::nullopt),
              std::vector<std::string>{"in/scene-Box01"});
    EXPECT_EQ(all_output_bases(one, "in/scene", "out"),
              std::vector<std::string>{"out/scene-Box01"});
    EXPECT_EQ(all_output_bases(one, "in/scene", "out/"),
              std::vector<std::string>{"out/scene-Box01"});
}

// A folder may ignore case (vfat, exFAT, an SMB share, casefolded ext4): names
// that differ in case alone are told apart like equal ones, and a real
// object's name that looks numbered ("A-2") is never given twice.
TEST(OutputNames, NamesStayApartWhenCaseIsIgnored) {
    const std::vector<std::string> cases = {"Box", "box", "BOX"};
    EXPECT_EQ(all_output_bases(cases, "scene", std::nullopt),
              (std::vector<std::string>{"scene-Box", "scene-box-2", "scene-BOX-3"}));

    const std::vector<std::string> numbered = {"A", "A-2", "A", "a-2", "A", "a"};
    EXPECT_EQ(all_output_bases(numbered, "scene", std::nullopt),
              (std::vector<std::string>{"scene-A", "scene-A-2", "scene-A-3", "scene-a-2-2",
                                        "scene-A-4", "scene-a-5"}));
}

// Many equal names: every one gets the next number of its stem, and all of
// them stay apart once case is folded.
TEST(OutputNames, ManyEqualNamesGetTheNextNumbers) {
    const char* const names[] = {"A", "b", "a", "B"};
    std::vector<std::string> list;
    for (int i = 0; i < 4000; ++i) {
        list.emplace_back(names[i % 4]);
    }
    const std::vector<std::string>& d = list;
    const std::vector<std::string> bases = all_output_bases(d, "scene", std::nullopt);
    ASSERT_EQ(bases.size(), list.size());
    std::set<std::string> folded;
    for (std::string base : bases) {
        for (char& ch : base) {
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        folded.insert(base);
    }
    EXPECT_EQ(folded.size(), bases.size());
    EXPECT_EQ(bases[0], "scene-A");
    EXPECT_EQ(bases[1], "scene-b");
    EXPECT_EQ(bases[2], "scene-a-2");
    EXPECT_EQ(bases[3], "scene-B-2");
    EXPECT_EQ(bases[3996], "scene-A-1999");
    EXPECT_EQ(bases[3999], "scene-B-2000");
}

// Long names are cut so that name and temporary file fit the folder's limit,
// and names that are equal once cut are told apart.
TEST(OutputNames, LongNamesAreCutToTheFolderLimit) {
    support::TempDir dir;
    const long name_max = pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(name_max, 20);
    const auto longest = static_cast<std::size_t>(name_max) - 8;  // "." and ".XXXXXX"
    const std::string long_name(400, 'x');
    const std::vector<std::string> d = {long_name + "a", long_name + "b", "short"};
    const std::vector<std::string> bases = all_output_bases(d, "scene", dir.path());
    ASSERT_EQ(bases.size(), 3u);
    const std::string prefix = dir.path() + "/";
    const std::string first = bases[0].substr(prefix.size()) + ".qmx";
    const std::string second = bases[1].substr(prefix.size()) + ".qmx";
    EXPECT_EQ(first.size(), longest);
    EXPECT_EQ(first, "scene-" + std::string(longest - 10, 'x') + ".qmx");
    EXPECT_EQ(second.size(), longest);
    EXPECT_TRUE(second.ends_with("x-2.qmx")) << second;
    EXPECT_EQ(bases[2], prefix + "scene-short");
}

// Long names that are equal once cut, and in case, get numbers that keep
// them apart within the folder's limit, the stem cut shorter as the
// numbers grow longer.
TEST(OutputNames, LongNamesEqualOnceCutStayApart) {
    support::TempDir dir;
    const long name_max = pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(name_max, 20);
    const std::string long_name(400, 'x');
    std::vector<std::string> list;
    for (int i = 0; i < 30; ++i) {
        list.push_back(long_name + (i % 2 == 0 ? "a" : "A"));
    }
    const std::vector<std::string>& d = list;
    const std::vector<std::string> bases = all_output_bases(d, "scene", dir.path());
    const std::string prefix = dir.path() + "/";
    std::set<std::string> folded;
    for (std::string base : bases) {
        EXPECT_LE(base.size() - prefix.size() + 4 + 8, static_cast<std::size_t>(name_max)) << base;
        for (char& ch : base) {
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        folded.insert(base);
    }
    EXPECT_EQ(folded.size(), bases.size());
    EXPECT_TRUE(bases[9].ends_with("x-10")) << bases[9];
    EXPECT_TRUE(bases[29].ends_with("x-30")) << bases[29];
}

}  // namespace
}  // namespace polyfold
