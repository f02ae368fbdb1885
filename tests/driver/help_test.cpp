// The help text and the manual page: within 80 columns, and neither leaves
// out an option that the command line knows.
#include "driver/help.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "driver/options.h"

namespace polyfold {
namespace {

std::string manual_page_source() {
    std::ifstream in(std::string(POLYFOLD_SOURCE_DIR) + "/doc/polyfold.1.in");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HelpText, FitsEightyColumnsInPlainAscii) {
    const std::string_view text = help_text();
    ASSERT_TRUE(text.ends_with('\n'));
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos;
         start = end + 1, end = text.find('\n', start)) {
        const std::string_view line = text.substr(start, end - start);
        EXPECT_LE(line.size(), 79u) << line;  // column 80 would wrap on some terminals
        for (const char ch : line) {
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << line;
        }
    }
}

// Text as the manual page writes it: every hyphen a minus sign.
std::string roff(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        out += ch == '-' ? std::string("\\-") : std::string(1, ch);
    }
    return out;
}

TEST(HelpText, HelpAndManualPageNameEveryOption) {
    const std::string_view help = help_text();
    const std::string page = manual_page_source();
    ASSERT_FALSE(page.empty());
    for (const OptionRow& row : polyfold_option_rows()) {
        const std::string name(row.name);
        EXPECT_NE(help.find("--" + name), std::string_view::npos) << name;
        EXPECT_NE(page.find(roff("--" + name)), std::string::npos) << name;
        if (row.short_name != 0) {
            const std::string short_name(1, row.short_name);
            EXPECT_NE(help.find("-" + short_name + ", --" + name), std::string_view::npos) << name;
            EXPECT_NE(page.find(roff("-" + short_name) + " \", \" " + roff("--" + name)),
                      std::string::npos)
                << name;
        }
    }
}

}  // namespace
}  // namespace polyfold
