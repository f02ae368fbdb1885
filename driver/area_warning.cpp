#include "driver/area_warning.h"

#include "asc/mesh_reader.h"

namespace polyfold {

std::string area_warning_line(const std::string& name, const AreaFinding& finding) {
    const bool one = finding.without_area == 1;
    std::string line = "Warning: " + std::to_string(finding.without_area) + " of " +
                       std::to_string(finding.faces) + (finding.faces == 1 ? " face" : " faces") +
                       " of " + name + (one ? " has" : " have") + " no area in whole units; ";
    if (finding.keeping_multiply != 0) {
        return line + "--multiply " + std::to_string(finding.keeping_multiply) +
               (one ? " keeps it" : " keeps them");
    }
    return line + (one ? "no --multiply keeps it" : "no --multiply keeps them");
}

std::optional<std::string> area_warning(const ObjectDirectory& dir, const ObjectEntry& entry,
                                        const std::string& name,
                                        const ConversionSettings& settings) {
    const std::optional<AreaFinding> finding = check_face_areas(
        entry_positions(entry), entry_faces(entry), settings.multiply,
        [&](std::int32_t multiply) { return read_positions_at(dir, entry, settings, multiply); });
    if (!finding) {
        return std::nullopt;
    }
    return area_warning_line(name, *finding);
}

}  // namespace polyfold
