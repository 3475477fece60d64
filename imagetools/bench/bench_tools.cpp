// imagetools_bench [RUNS [SIZE...]]: for each SIZE (4096, 1024 and 256 by
// default) generates a SIZE x SIZE normal map and runs the reference
// (decode, then a single-stream deflate on one thread), swizzle (pattern
// bgrA) and heightmap on it RUNS (5) times each. Prints per program the
// median wall and processor time, the wall ratio to the reference, the
// peak memory against its budget (the images it must hold, one segment
// buffer per thread, plus 10%), and the size of its output against the same
// pixels written as a single stream. The tools use deflate_threads()
// threads, so LC_THREADS in the environment sets their thread count.
#include "normalmap_gen.h"
#include "pngio/parallel_deflate.h"
#include "pngio/pngio.h"
#include "pngio/tool_files.h"
#include "pngio/writepng_plan.h"
#include "testing/process.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct measurement {
    std::vector<double> wall, cpu; // seconds, one entry per run
    long peak_kib = 0;
};

struct program {
    const char* name;
    std::vector<std::string> args; // INPUT and OUTPUT are filled in
    int images;                    // 4-byte-per-pixel blocks the program must hold
};

long long file_size(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs args once and adds its times and peak memory to m.
bool run_once(const std::vector<std::string>& args, measurement& m)
{
    auto start = std::chrono::steady_clock::now();
    ChildResult run = run_program(args[0], args);
    if (run.status != 0) {
        fprintf(stderr, "imagetools_bench: %s failed: %s", args[0].c_str(), run.err.c_str());
        return false;
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    m.wall.push_back(elapsed.count());
    m.cpu.push_back(run.cpu_seconds);
    m.peak_kib = std::max(m.peak_kib, run.peak_kib);
    return true;
}

// The size of the pixels of the PNG at path written as one single stream.
long long single_stream_size(const std::string& path, const std::string& scratch)
{
    decoded_image in;
    if (!load_png("imagetools_bench", path.c_str(), in))
        return -1;
    free(in.rows);
    FILE* out = fopen(scratch.c_str(), "wb");
    if (!out
        || !WritePNGWithPlan(out, in.pixels, in.width, in.height, 8, in.color_type & PNG_HAS_ALPHA,
                             deflate_plan{1, SIZE_MAX})) {
        free(in.pixels);
        if (out)
            fclose(out);
        return -1;
    }
    fclose(out);
    return file_size(scratch);
}

bool bench_size(const std::string& dir, uint32_t size, int runs)
{
    std::string input = dir + "/normalmap.png", output = dir + "/out.png", scratch = dir + "/single.png";
    unsigned char* pixels = make_normal_map(size, size, 1);
    if (!pixels || save_png("imagetools_bench", input.c_str(), pixels, size, size, 8, PNG_HAS_ALPHA) != 0)
        return false;
    program programs[] = {
        {"reference", {BENCH_REFERENCE_PROGRAM}, 1},
        {"swizzle bgrA", {SWIZZLE_PROGRAM, "", "", "bgrA"}, 2},
        {"heightmap", {HEIGHTMAP_PROGRAM}, 3},
    };
    unsigned threads = deflate_threads();
    double image_mib = double(size) * size * 4 / (1 << 20);
    double segments_mib = double(threads) * default_segment_bytes / (1 << 20);
    printf("\n%u x %u RGBA normal map, %lld bytes as PNG; %u threads; median of %d runs\n", size, size,
           file_size(input), threads, runs);
    printf("%-13s %8s %6s %8s %9s %9s %12s %12s %6s\n", "program", "wall (s)", "ratio", "cpu (s)", "peak MiB",
           "budget", "output bytes", "single bytes", "size");
    double reference_wall = 0;
    bool ok = true;
    for (program& p : programs) {
        p.args.resize(std::max<size_t>(p.args.size(), 3));
        p.args[1] = input;
        p.args[2] = output;
        measurement m;
        for (int i = 0; i < runs; i++)
            ok = run_once(p.args, m) && ok;
        if (m.wall.empty())
            continue;
        double wall = median(m.wall);
        if (reference_wall == 0)
            reference_wall = wall;
        long long bytes = file_size(output), single = single_stream_size(output, scratch);
        printf("%-13s %8.3f %6.3f %8.3f %9.1f %9.1f %12lld %12lld %6.4f\n", p.name, wall,
               wall / reference_wall, median(m.cpu), double(m.peak_kib) / 1024,
               (p.images * image_mib + segments_mib) * 1.1, bytes, single, double(bytes) / double(single));
    }
    unlink(input.c_str());
    unlink(output.c_str());
    unlink(scratch.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = argc > 1 ? atoi(argv[1]) : 5;
    std::vector<uint32_t> sizes;
    for (int i = 2; i < argc; i++)
        sizes.push_back(uint32_t(strtoul(argv[i], nullptr, 10)));
    if (sizes.empty())
        sizes = {4096, 1024, 256};
    if (runs < 1 || std::any_of(sizes.begin(), sizes.end(), [](uint32_t s) { return s < 1 || s > 16384; })) {
        fputs("usage: imagetools_bench [RUNS [SIZE...]]\n", stderr);
        return 2;
    }
    char dir_template[] = "/tmp/imagetools-bench-XXXXXX";
    if (!mkdtemp(dir_template)) {
        perror("imagetools_bench: mkdtemp");
        return 1;
    }
    int status = 0;
    for (uint32_t size : sizes)
        if (!bench_size(dir_template, size, runs))
            status = 1;
    rmdir(dir_template);
    return status;
}
