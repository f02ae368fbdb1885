#include "qmxtool/import_names.h"

#include <sys/stat.h>

#include <cstdio>
#include <set>

namespace polyfold::qmxtool {

namespace {

std::size_t last_component(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string name_part(std::string_view name) {
    std::string out;
    for (const char ch : name) {
        const bool keep = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                          (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '-';
        out += keep ? ch : '_';
    }
    return out.empty() ? "_" : out;
}

// Room for a name in a folder, less what the writer's temporary file adds.
constexpr std::size_t kLongestFileName = 200;

}  // namespace

std::string without_extension(const std::string& path) {
    const std::size_t start = last_component(path);
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= start) {
        return path;
    }
    return path.substr(0, dot);
}

std::string file_base_name(const std::string& path) {
    const std::string base = without_extension(path);
    return base.substr(last_component(base));
}

bool is_folder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string import_output_path(const std::string& input, const std::string* option) {
    const std::string default_path = without_extension(input) + ".qmx";
    if (option == nullptr) {
        return default_path;
    }
    if (!option->empty() && (option->back() == '/' || is_folder(*option))) {
        std::string folder = *option;
        if (folder.back() != '/') {
            folder += '/';
        }
        return folder + default_path.substr(last_component(default_path));
    }
    return *option;
}

std::vector<std::string> import_all_paths(const std::string& input, const std::string* folder,
                                          const std::vector<std::string>& object_names) {
    std::string base = without_extension(input);
    if (folder != nullptr) {
        std::string dir = *folder;
        if (!dir.empty() && dir.back() != '/') {
            dir += '/';
        }
        base = dir + base.substr(last_component(base));
    }
    std::set<std::string> taken;
    std::vector<std::string> paths;
    for (const std::string& name : object_names) {
        const std::string stem = base + "-" + name_part(name);
        for (int n = 1;; ++n) {
            std::string candidate = n == 1 ? stem : stem + "-" + std::to_string(n);
            const std::size_t start = last_component(candidate);
            if (candidate.size() - start > kLongestFileName) {
                candidate.resize(start + kLongestFileName);
            }
            candidate += ".qmx";
            if (taken.insert(candidate).second) {
                paths.push_back(candidate);
                break;
            }
        }
    }
    return paths;
}

std::string list_field(std::string_view name) {
    std::string out;
    for (const char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '\t') {
            out += "\\t";
        } else if (ch == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte == 0x7f || byte >= 0x80) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace polyfold::qmxtool
