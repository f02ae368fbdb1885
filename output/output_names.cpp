#include "output/output_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <set>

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

// `stem` with "-k" behind it, the stem cut so that the whole keeps within
// `room` characters. Appended piece by piece: GCC 12 at -O3 takes the
// copies of "-" + a string for overlapping ones and warns.
std::string numbered(const std::string& stem, std::size_t room, int k) {
    const std::string number = std::to_string(k);
    const std::size_t suffix = number.size() + 1;
    std::string name(stem, 0, room > suffix ? room - suffix : 0);
    name += '-';
    name += number;
    return name;
}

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
    std::set<std::string> taken;
    for (const std::string& object_name : names) {
        std::string stem(last_part(default_base));
        stem += '-';
        stem += file_name_part(object_name);
        std::string name = stem.substr(0, room);
        for (int k = 2; taken.contains(name); ++k) {
            name = numbered(stem, room, k);
        }
        taken.insert(name);
        bases.push_back(inside(base_folder, name));
    }
    return bases;
}

}  // namespace polyfold
