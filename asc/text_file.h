// Line-by-line reading of the scene text, with large buffered reads.
//
// A line ends at a carriage return, at a line feed, or at CR LF taken
// together. A line keeps at most 255 characters; the rest of a longer line is
// skipped and it still counts as one line. Ctrl-Z (26) ends the text like the
// end of the file and is never consumed; reading at or past the end yields
// empty lines without an error. Character positions in the code are 0-based.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace polyfold {

inline constexpr std::size_t kMaxLineLength = 255;

// A refill reads kReadSize bytes, into a buffer that starts at a page: the
// kernel copies into a page-aligned buffer several times faster than into
// one that starts a few bytes into a page. The first refill after
// seek_text_file reads only kSeekReadSize, doubling at every refill up to
// kReadSize, so that a pass that seeks to one line and reads it reads a page.
inline constexpr std::size_t kReadSize = std::size_t{128} << 10;
inline constexpr std::size_t kSeekReadSize = std::size_t{4} << 10;

// Memory that starts at a page boundary, freed with its owner.
struct PageFree {
    void operator()(char* p) const;
};
using PageBuffer = std::unique_ptr<char[], PageFree>;

struct TextFile {
    int fd = -1;
    std::string path;
    // The largest refill. Only tests set it lower, down to 1 byte, to split
    // the text between reads at every possible place.
    std::size_t read_limit = kReadSize;
    PageBuffer buffer;                  // read-ahead from the file
    std::size_t capacity = 0;           // bytes allocated for buffer
    std::size_t pos = 0;                // next unread byte of buffer
    std::size_t end = 0;                // bytes of buffer that hold data
    std::uint64_t buffer_offset = 0;    // file offset of buffer[0]
    bool file_ended = false;            // the last read returned no more bytes
    std::string line;                   // the current line when it crossed a buffer boundary
    std::size_t read_size = kReadSize;  // bytes the next refill asks for
};

// Opens `path` for reading; false (with errno set) when it cannot be opened.
// A named pipe opens at once, without waiting for its writer.
bool open_text_file(TextFile& file, const std::string& path);

// Opens `path` again in a later pass; a failure is a runtime error.
void reopen_text_file(TextFile& file, const std::string& path);

// True at the end of the file or at a Ctrl-Z. A failed read is a runtime error.
bool end_of_text(TextFile& file);

// The next line, valid until the next call on `file`.
std::string_view read_text_line(TextFile& file);

// The byte offset at which the next read_text_line starts.
std::uint64_t next_line_offset(const TextFile& file);

// Goes straight to a line start recorded with next_line_offset.
void seek_text_file(TextFile& file, std::uint64_t offset);

// Closes the file; a failed close is a runtime error.
void close_text_file(TextFile& file);

// Closes the file when a runtime error leaves a pass early; the normal path
// closes it with close_text_file, which reports a failed close.
struct CloseOnUnwind {
    TextFile& file;
    ~CloseOnUnwind();
};

// Moves `pos` past any blanks (space or tab), as behind the colon of a count,
// a coordinate or a face index.
void skip_blanks(std::string_view line, std::size_t& pos);

// The longest run of the digits 0 to 9 starting at `pos` (up to the line's
// end), as a 32-bit signed value; an empty run and a value above 2^31 - 1
// give 0. `pos` moves behind the run.
std::int32_t digit_run(std::string_view line, std::size_t& pos);

// The byte scanning underneath, on plain memory.
namespace line_scan {

// The index of the first CR, LF or Ctrl-Z in data[0, size), or size.
std::size_t find_line_stop(const char* data, std::size_t size);

// The same with each of the implementations this machine can run, for tests
// that compare them; "portable" is always there.
struct Implementation {
    const char* name;
    std::size_t (*find_line_stop)(const char*, std::size_t);
};
std::vector<Implementation> implementations();

// The implementation the program uses, chosen at start-up: the widest this
// machine can run.
const Implementation& chosen_implementation();

}  // namespace line_scan

}  // namespace polyfold
