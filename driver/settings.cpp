/*
 * Turns parsed options into one settings value: the paths come first, then four numbers through a
 * shared loop, then plain copies of the remaining switches.
 */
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
    // The path derived from the scene name must already be set, since it is passed in here.
    if (options.output.has_value() && !options.all) {
        settings.output_path = output_path_from_option(*options.output, settings.output_path);
    }
    // Each place by name when an option gives it, else behind the file name.
    for (std::size_t place = 0; place < kNumberPlaces.size(); ++place) {
        std::int32_t number = 0;
        if (const auto& named = options.named_numbers[place]) {
            number = *named;
        } else if (place + 1 < args.size()) {
            // Offset by one because args[0] is the file name: with "scene.asc 5", place 0 gets 5
            // and places 1 to 3 stay 0.
            number = convert_argument(args[place + 1]);
        }
        set_number_setting(settings, place, number);
    }
    settings.lenient = options.lenient;
    settings.multiply = options.multiply;
    settings.threads = options.threads;
    settings.no_centre = options.no_centre;
    return settings;
}

}  // namespace polyfold
