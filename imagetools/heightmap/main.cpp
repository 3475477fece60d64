// heightmap [OPTION]... INPUT OUTPUT: turns a normal map into a height map;
// heightmap --version prints the release number, --help the options.
#include "heightmap/heightmap.h"
#include "options.h"
#include "pngio/parallel_deflate.h"
#include "pngio/pngio.h"
#include "pngio/tool_files.h"
#include "pngio/writepng_plan.h"
#include "version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A full disk or a closed pipe is a failure here as anywhere else.
int print(const char* text)
{
    fputs(text, stdout);
    if (fflush(stdout) != 0) {
        fprintf(stderr, "heightmap: standard output: %s\n", strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    tool_command command = ParseCommand(argc, argv);
    switch (command.kind) {
    case command_kind::version:
        return print("heightmap " LC_VERSION "\n");
    case command_kind::help:
        return print(heightmap_usage);
    case command_kind::usage_error:
        if (!command.error.empty())
            fprintf(stderr, "%s\n", command.error.c_str());
        fputs(heightmap_usage, stderr);
        return 2;
    case command_kind::run:
        break;
    }
    command.options.threads = deflate_threads();
    decoded_image image;
    if (!load_png("heightmap", command.input.c_str(), image) || !MakeHeightMap(image, command.options))
        return 1;
    return save_png_format("heightmap", command.output.c_str(), image.pixels, image.width, image.height,
                           image.bit_depth, image.color_type, default_deflate_plan());
}
