// Line-by-line reading of the scene text, with large buffered reads.
//
// A line ends at a carriage return, at a line feed, or at CR LF taken
// together. A line keeps at most 255 characters; the rest of a longer line is
// skipped and it still counts as one line. Ctrl-Z (26) ends the text like the
// end of the file and is never consumed; reading at or past the end yields
// empty lines without an error. Character positions in the code are 0-based.
//
// Besides reading one line at a time, a pass can move over the lines that
// cannot matter to it without taking them apart (skip_lines_without): one
// pass over the buffer that counts line ends and stops only at the bytes the
// pass looks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "asc/line_scan.h"
#include "asc/text_line.h"
#include "base/file_identity.h"

namespace polyfold {

// A refill reads kReadSize bytes, into a buffer that starts at a page (the
// kernel copies more slowly into one that starts a few bytes into a page)
// and stays in the processor's cache while it is scanned. The first refill
// after seek_text_file reads only kSeekReadSize, doubling at every refill up
// to kReadSize, so that a pass that seeks to one line and reads it copies
// little more than the line. A second reader (share_text_file), one of
// several that scan parts of the file side by side, refills at most
// kSharedReadSize: with many of them at work, smaller reads go faster.
inline constexpr std::size_t kReadSize = std::size_t{512} << 10;
inline constexpr std::size_t kSharedReadSize = std::size_t{128} << 10;
inline constexpr std::size_t kSeekReadSize = 512;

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
    bool seeked = false;                // reads go by offset (pread) since a seek
    std::string line;                   // the current line when it crossed a buffer boundary
    std::size_t read_size = kReadSize;  // bytes the next refill asks for
    // Set for a reader on a scanning thread: a pending Ctrl-C ends its read
    // with the interrupted error but leaves the flag, and the console, to
    // the main thread.
    bool on_scanning_thread = false;
    FileIdentity opened;  // the file as it was when it was opened
};

// Opens `path` for reading; false (with errno set) when it cannot be opened.
// A named pipe opens at once, without waiting for its writer.
bool open_text_file(TextFile& file, const std::string& path);

// Opens `path` again in a later pass; a failure is a runtime error.
void reopen_text_file(TextFile& file, const std::string& path);

// Makes `reader` a second reader of the file open in `file`, on the same
// descriptor (which stays `file`'s: the reader is never closed), with the
// same largest refill but at most kSharedReadSize, placed at the line start
// `offset`.
void share_text_file(TextFile& reader, const TextFile& file, std::uint64_t offset);

// True at the end of the file or at a Ctrl-Z. A failed read is a runtime error.
bool end_of_text(TextFile& file);

// The next line, valid until the next call on `file`.
std::string_view read_text_line(TextFile& file);

// The stops (asc/line_scan.h) for lines that may hold `mark` (not empty)
// within their first 255 characters: its character at `letter`, in either
// case when `any_case`.
LineStops stops_for_mark(std::string_view mark, bool any_case, std::size_t letter = 0);

// From a line start, moves over the lines that hold none of the stop bytes
// within their first `within` characters and returns how many it passed:
// exactly as many as read_text_line would have returned. It stops at the
// start of a line that holds one, or that it cannot see whole in the buffer
// (a line that crosses a refill), or that holds a Ctrl-Z; at the end of the
// text; or at `limit`, which must be a line start (the end of a chunk of the
// file). The caller reads and examines the line it stops at as any other.
inline constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};
std::uint64_t skip_lines_without(TextFile& file, const LineStops& stops,
                                 std::uint64_t limit = kNoLimit);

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

}  // namespace polyfold
