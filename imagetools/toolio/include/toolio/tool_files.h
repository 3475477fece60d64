// The file handling the image tools share: reading INPUT, writing OUTPUT
// safely, and reporting every failure on standard error in the tools' words.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "pngio/image.h"
#include "pngio/png_read.h"
#include "pngio/png_status.h"
#include "pngio/png_write.h"

struct file_closer {
    void operator()(FILE* file) const { fclose(file); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

// What messages call the file operand path: "-" stands for standard input
// as INPUT and for standard output as OUTPUT ("./-" names a file).
std::string input_name(const char* path);
std::string output_name(const char* path);

// Prints a failed read as the reader always has: libpng's error twice (the
// tools' error function, then libpng's own line), or the layer's message.
void report_read_failure(const png_status& status);

// The reason a failed read gives after its own lines, in a line that names
// the file: "not a PNG file" for one that fails or ends within the
// signature, "damaged or cut short" for any other error libpng met in it,
// or the system's reason when reading it failed ("Is a directory"). Empty
// when the lines say it all (memory, size).
std::string read_failure_reason(const png_status& status);

// An INPUT being read: its stream, what it will read as, and who reads it
// under which name, for the messages. A plain file (pngio/plain_read.h) is
// read whole into taken first; libpng reads what taken holds before the rest
// of the file.
struct png_source {
    file_ptr file;
    plain_png taken;
    png_read_stream stream;
    image_format format;
    const char* program = "";
    std::string name;
};

// Prints a failed read of source: report_read_failure's lines, then
// "PROGRAM: NAME: REASON" where there is a reason; a file that fails the
// signature check, or memory that ran out, gets that line alone (after
// libpng's two where libpng ran out).
void report_source_failure(const png_source& source, const png_status& status);

// "PROGRAM: NAME: out of memory" for the input at path: memory ran out for
// what the tool made of it.
void report_out_of_memory(const char* program, const char* path);

// Opens path ("-": standard input) and reads its header. False, the reason
// printed, when it cannot be opened or is no PNG the tools read.
bool open_source(const char* program, const char* path, const png_read_options& options, png_source& source);

// Opens path and reads it whole into source.taken when it is a plain PNG
// (plain set); else as open_source does, with libpng. False, the reason
// printed, when it cannot be opened or is no PNG the tools read.
bool open_plain_source(const char* program, const char* path, const png_read_options& options,
                       png_source& source, bool& plain);

// Hands a plain source whose image data turned out faulty to libpng, which
// reads the file again from its start and tells what is wrong with it.
// False, the reason printed, when libpng refuses the header.
bool reopen_with_libpng(png_source& source, const png_read_options& options);

// The rest of an opened source as a whole image, its end read; false, the
// reason printed, when it is bad.
bool read_rest(png_source& source, pixel_image& image);

// Opens and reads a whole PNG file, a plain one without libpng; false with
// the reason printed.
bool load_png(const char* program, const char* path, const png_read_options& options, pixel_image& image);

// Where the rows of OUTPUT come from: next fills the next count rows (the
// format's row bytes each) and prints its own failure when it returns
// false; finish, if set, runs after the last row (a source's end).
struct row_source {
    image_format format;
    std::function<bool(unsigned char* rows, uint32_t count)> next;
    std::function<bool()> finish;
};

// Writes the rows of source to path as plan says, rows filtered as filter
// says, replacing path only once the new file is complete; "-" is standard
// output. Returns the exit status: 0 when written, 1 when not, the reason
// printed ("PROGRAM: PATH: reason" after libpng's line when a write failed).
// When path cannot be opened, the source is read to its end first, so that a
// bad source is still told.
int save_rows(const char* program, const char* path, const row_source& source, const deflate_plan& plan,
              row_filter filter = row_filter::none);

// save_rows from a whole image with the tools' plan.
int save_png(const char* program, const char* path, const pixel_image& image,
             row_filter filter = row_filter::none);

// Whether path will be replaced by a new file, rather than written in place
// or through a descriptor: only then may OUTPUT be written while INPUT is
// still being read. In doubt, false.
bool replaces_output(const std::string& path);
