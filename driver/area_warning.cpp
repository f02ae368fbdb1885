/*
 * Hands the area check a callback that reads the entry's positions again at another multiplier,
 * and turns a finding into the warning line.
 */
#include "driver/area_warning.h"

#include "asc/mesh_reader.h"

namespace polyfold {

std::optional<std::string> area_warning(const ObjectDirectory& dir, const ObjectEntry& entry,
                                        const std::string& name,
                                        const ConversionSettings& settings) {
    // The callback borrows dir, entry and settings by reference, so it must not outlive this call.
    const std::optional<AreaFinding> finding = check_entry_face_areas(
        entry, settings.multiply,
        [&](std::int32_t multiply) { return read_positions_at(dir, entry, settings, multiply); });
    if (!finding) {
        return std::nullopt;
    }
    return face_area_warning(name, *finding);
}

}  // namespace polyfold
