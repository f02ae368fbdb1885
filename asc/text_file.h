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
#include <string>
#include <string_view>
#include <vector>

namespace polyfold {

inline constexpr std::size_t kMaxLineLength = 255;

// A refill reads kReadSize bytes. The first refill after seek_text_file reads
// only kSeekReadSize, doubling at every refill up to kReadSize, so that a pass
// that seeks to one line and reads it does not read a whole megabyte.
inline constexpr std::size_t kReadSize = std::size_t{1} << 20;
inline constexpr std::size_t kSeekReadSize = std::size_t{64} << 10;

// Marks a cached search position as not yet searched.
inline constexpr std::size_t kNotSearched = static_cast<std::size_t>(-1);

struct TextFile {
    int fd = -1;
    std::string path;
    std::vector<char> buffer;           // read-ahead from the file
    std::size_t pos = 0;                // next unread byte of buffer
    std::size_t end = 0;                // bytes of buffer that hold data
    std::uint64_t buffer_offset = 0;    // file offset of buffer[0]
    bool file_ended = false;            // the last read returned no more bytes
    std::string line;                   // the current line when it crossed a buffer boundary
    std::size_t read_size = kReadSize;  // bytes the next refill asks for

    // Where the next CR, LF and Ctrl-Z of the buffer stand (end when there is
    // none, kNotSearched before a search): each memchr starts behind the last
    // hit, so the buffer is searched once per character kind.
    std::size_t next_cr = kNotSearched;
    std::size_t next_lf = kNotSearched;
    std::size_t next_eof = kNotSearched;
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

}  // namespace polyfold
