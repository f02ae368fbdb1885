#include "driver/settings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/argument_numbers.h"
#include "output/output_names.h"

namespace polyfold {

ConversionSettings build_settings(const Options& options) {
    const std::vector<std::string>& args = options.positional;
    ConversionSettings settings;
    settings.input_path = args.empty() ? std::string() : args.front();
    settings.output_path = output_base_name(settings.input_path) + ".qmx";
    if (options.output.has_value() && !options.all) {
        settings.output_path = output_path_from_option(*options.output, settings.output_path);
    }
    // Place i (1 to 4) by name when an option gives it, else behind the file name.
    const auto number = [&](std::size_t i) {
        if (const auto& named = options.named_numbers[i - 1]) {
            return *named;
        }
        return i < args.size() ? convert_argument(args[i]) : 0;
    };

    // The 16-bit settings keep the low 16 bits of their argument.
    const auto normal_size = static_cast<std::int16_t>(number(1));
    const std::int32_t eye_distance = number(2);
    const std::int32_t z_offset = number(3);
    const auto scale = static_cast<std::int16_t>(number(4));

    if (normal_size != 0) {
        settings.normal_size = normal_size;
    }
    if (eye_distance != 0) {
        settings.eye_distance = eye_distance;
    }
    if (z_offset != 0) {
        settings.z_offset = z_offset;
    }
    if (scale != 0) {
        settings.scale = scale;
    }
    settings.lenient = options.lenient;
    settings.multiply = options.multiply;
    settings.threads = options.threads;
    settings.no_centre = options.no_centre;
    return settings;
}

}  // namespace polyfold
