/*
 * Reads the text once, line by line, and feeds each line it reads to the strict and the lenient
 * reading in turn. Objects of the chosen reading go to the callback as they turn up, while the
 * lenient finding gathers in both modes. Stretches that concern neither reading are skipped, with
 * their lines still counted.
 */
#include "asc/header_scan.h"

namespace polyfold {

LenientFinding scan_headers(TextFile& file, bool lenient, const FoundHeaderFn& found) {
    std::uint64_t line_counter = 0;
    StrictReading strict;
    LenientReading loose;
    strict.name.reserve(kMaxLineLength);
    loose.name.reserve(kMaxLineLength);
    bool behind_header = false;  // the lenient header line was the strict reading's candidate
    LenientFinding finding;
    // Lines that neither reading can take as a header line, nor waits for,
    // are only counted, not read.
    const LineStops stops = header_stops();

    while (!end_of_text(file)) {
        if (!strict.awaits_candidate && !loose.awaits_candidate) {
            line_counter += skip_lines_without(file, stops);
            if (end_of_text(file)) {
                break;
            }
        }
        // Taken before the read, which moves the file on to the next line.
        const std::uint64_t offset = next_line_offset(file);
        const std::string_view line = read_text_line(file);
        ++line_counter;

        // Saved first, because read_strictly may change the flag for this same line.
        const bool strict_candidate = strict.awaits_candidate;
        // The call stands in front of the mode test so that the strict state advances in lenient
        // mode too.
        if (read_strictly(strict, line) && !lenient) {
            found(FoundHeader{strict.name, line_counter, offset, declared_counts(line)});
        }
        switch (read_leniently(loose, line)) {
            case LenientStep::nothing:
                break;
            case LenientStep::header:
                behind_header = strict_candidate;
                break;
            case LenientStep::object:
                count_lenient_object(finding, loose, behind_header);
                if (lenient) {
                    found(FoundHeader{loose.name, line_counter, offset, declared_counts(line)});
                }
                break;
        }
    }
    return finding;
}

}  // namespace polyfold
