#include "output/output_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "output/replace_file.h"

namespace polyfold {

namespace {

constexpr std::string_view kExtension = ".qmx";
constexpr long kUsualNameMax = 255;

// The path up to and with its last "/"; empty when it has none.
std::string_view folder_prefix(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string_view last_part(std::string_view path) {
    return path.substr(folder_prefix(path).size());
}

std::string inside(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && !path.ends_with('/')) {
        path += '/';
    }
    path.append(name);
    return path;
}

// The longest file name (with ".qmx") that the folder takes for a mesh file.
std::size_t longest_name(std::string_view folder) {
    const std::string where = folder.empty() ? "." : std::string(folder);
    long name_max = ::pathconf(where.c_str(), _PC_NAME_MAX);
    if (name_max <= 0) {
        name_max = kUsualNameMax;
    }
    const auto limit = static_cast<std::size_t>(name_max);
    return limit > kTemporaryNameExtra + kExtension.size() + 1 ? limit - kTemporaryNameExtra : 1;
}

// The name as a file system that ignores case sees it. The names told
// apart here differ only in the object's part, which holds nothing but
// A-Z a-z 0-9 . _ -, so ASCII case is all that any such file system folds
// in them (vfat, exFAT, SMB, casefolded ext4 alike).
std::string folded(std::string_view name) {
    std::string out(name);
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return out;
}

std::size_t digits_of(int k) {
    std::size_t n = 1;
    for (; k >= 10; k /= 10) {
        ++n;
    }
    return n;
}

// The smallest number of `digits` digits.
int first_of_digits(std::size_t digits) {
    int k = 1;
    for (std::size_t i = 1; i < digits; ++i) {
        k *= 10;
    }
    return k;
}

// Chooses the files' names one object after another. A name is taken when
// its folded form is; a name that is taken gets "-k" behind its stem, cut
// so that the whole keeps within `room`, with the smallest k not yet tried
// for that cut stem. Every cut stem keeps the next k to try, so that a run
// of many equal names tries each number once: linear in the objects, not
// quadratic. A number is the digits behind the last "-", so the numbered
// names of different cut stems never meet; they may meet the names of real
// objects ("A-2"), which the taken set tells apart.
class NameChooser {
  public:
    explicit NameChooser(std::size_t room) : room_(room) {}

    std::string choose(const std::string& stem) {
        std::string name = stem.substr(0, room_);
        if (take(name)) {
            return name;
        }
        for (int k = 2;;) {
            const std::size_t digits = digits_of(k);
            const std::size_t keep = room_ > digits + 1 ? room_ - digits - 1 : 0;
            const std::string cut = stem.substr(0, keep);
            int& next = next_number_[folded(cut)];
            // Numbers of this many digits that the cut stem has tried are skipped.
            k = std::max(k, next);
            if (digits_of(k) != digits) {
                continue;  // past this many digits: the stem is cut shorter
            }
            const int past =
                digits >= 10 ? std::numeric_limits<int>::max() : first_of_digits(digits + 1);
            for (; k < past; ++k) {
                name = cut;
                name += '-';
                name += std::to_string(k);
                if (take(name)) {
                    next = k + 1;
                    return name;
                }
            }
            next = k;
        }
    }

  private:
    bool take(const std::string& name) { return taken_.insert(folded(name)).second; }

    std::size_t room_;
    std::unordered_set<std::string> taken_;
    std::unordered_map<std::string, int> next_number_;
};

}  // namespace

std::string output_base_name(std::string_view file_name) {
    if (file_name.size() <= 3) {
        return std::string(file_name);
    }
    return std::string(file_name.substr(0, file_name.size() - 4));
}

bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string output_path_from_option(const std::string& value, const std::string& default_path) {
    if (value.ends_with('/') || is_folder(value)) {
        return inside(value, last_part(default_path));
    }
    return value;
}

std::string file_name_part(std::string_view object_name) {
    std::string part;
    for (const char ch : object_name) {
        const bool kept = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                          (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '-';
        part += kept ? ch : '_';
    }
    return part.empty() ? "_" : part;
}

std::vector<std::string> all_output_bases(const std::vector<std::string>& names,
                                          const std::string& default_base,
                                          const std::optional<std::string>& folder) {
    const std::string_view base_folder = folder.has_value() ? *folder : folder_prefix(default_base);
    const std::size_t room = longest_name(base_folder) - kExtension.size();
    std::vector<std::string> bases;
    NameChooser chooser(room);
    for (const std::string& object_name : names) {
        // Appended piece by piece: GCC 12 at -O3 takes the copies of
        // "-" + a string for overlapping ones and warns.
        std::string stem(last_part(default_base));
        stem += '-';
        stem += file_name_part(object_name);
        bases.push_back(inside(base_folder, chooser.choose(stem)));
    }
    return bases;
}

}  // namespace polyfold
