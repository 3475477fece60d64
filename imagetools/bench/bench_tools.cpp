// imagetools_bench [RUNS [SIZE...]]: for each SIZE (4096, 1024 and 256 by
// default) generates a SIZE x SIZE normal map and runs, RUNS (5) times each,
// taking turns: the reference (libpng decode, red and blue swapped, libpng's level-9
// single-stream encode, one core), then swizzle (pattern bgrA) and
// heightmap at one thread (LC_THREADS=1) and at all threads, by default and
// with --method=poisson. Prints per program the median wall and processor
// time and their ratios to the reference, the peak memory, and the size of
// its output against the same pixels written by libpng as one level-9
// stream; and whether the output is the same at one thread and at all. Then
// poisson against the default at all threads: the wall ratio (goal 2 at
// most) and the peak memory against the image, the output and three doubles
// per pixel. The load average is printed before and after each size.
#include "normalmap_gen.h"
#include "pngio/parallel_deflate.h"
#include "pngio/png_read.h"
#include "pngio/png_write.h"
#include "testing/process.h"
#include "toolio/tool_files.h"
#include "zlib_png.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <sstream>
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
    std::string name;
    std::vector<std::string> args; // INPUT and OUTPUT are filled in
    std::string threads;           // LC_THREADS, empty for the machine's
};

long long file_size(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs args once and adds its times and peak memory to m.
bool run_once(const program& p, measurement& m)
{
    run_options options;
    if (!p.threads.empty())
        options.env = {"LC_THREADS=" + p.threads};
    auto start = std::chrono::steady_clock::now();
    child_result run = run_program(p.args[0], p.args, options);
    if (run.status != 0) {
        fprintf(stderr, "imagetools_bench: %s failed: %s", p.name.c_str(), run.err.c_str());
        return false;
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    m.wall.push_back(elapsed.count());
    m.cpu.push_back(run.cpu_seconds);
    m.peak_kib = std::max(m.peak_kib, run.peak_kib);
    return true;
}

// The sizes of the pixels of the PNG at path written by libpng as one
// stream, and by the tools' writer as one segment.
bool single_stream_sizes(const std::string& path, const std::string& scratch, long long& zlib,
                         long long& one_segment)
{
    FILE* in = fopen(path.c_str(), "rb");
    pixel_image image;
    bool read = in && read_png(in, {}, image).ok();
    if (in)
        fclose(in);
    FILE* out = read ? fopen(scratch.c_str(), "wb") : nullptr;
    bool written = out && write_zlib_png(out, image);
    if (out)
        fclose(out);
    zlib = written ? file_size(scratch) : -1;
    out = read ? fopen(scratch.c_str(), "wb") : nullptr;
    written = out && write_png(out, image, deflate_plan{1, SIZE_MAX}).ok();
    if (out)
        fclose(out);
    one_segment = written ? file_size(scratch) : -1;
    // The children's peak memory counts what this process holds when it forks.
    image = pixel_image{};
    malloc_trim(0);
    return zlib > 0 && one_segment > 0;
}

// The output of the k-th program.
std::string output_of(const std::string& dir, size_t k)
{
    return dir + "/out" + std::to_string(k) + ".png";
}

// The machine's load over the last 1, 5 and 15 minutes, as uptime says it.
std::string load_average()
{
    double load[3];
    if (getloadavg(load, 3) != 3)
        return "unknown";
    char text[64];
    snprintf(text, sizeof text, "%.2f, %.2f, %.2f", load[0], load[1], load[2]);
    return text;
}

bool bench_size(const std::string& dir, uint32_t size, int runs)
{
    std::string input = dir + "/normalmap.png", scratch = dir + "/single.png";
    pixel_image map;
    if (!make_normal_map(size, size, 1, map) || save_png("imagetools_bench", input.c_str(), map) != 0)
        return false;
    map = pixel_image{};
    malloc_trim(0);
    std::string all = std::to_string(deflate_threads());
    std::vector<program> programs = {
        {"reference", {BENCH_REFERENCE_PROGRAM, "", ""}, ""},
        {"swizzle 1", {SWIZZLE_PROGRAM, "", "", "bgrA"}, "1"},
        {"swizzle " + all, {SWIZZLE_PROGRAM, "", "", "bgrA"}, all},
        {"heightmap 1", {HEIGHTMAP_PROGRAM, "", ""}, "1"},
        {"heightmap " + all, {HEIGHTMAP_PROGRAM, "", ""}, all},
        {"poisson 1", {HEIGHTMAP_PROGRAM, "", "", "--method=poisson"}, "1"},
        {"poisson " + all, {HEIGHTMAP_PROGRAM, "", "", "--method=poisson"}, all},
    };
    printf("\n%u x %u RGBA normal map, %lld bytes as PNG; median of %d runs; load average %s\n", size, size,
           file_size(input), runs, load_average().c_str());
    printf("%-13s %8s %6s %8s %6s %9s %12s %12s %6s %12s %6s %5s\n", "program", "wall (s)", "ratio",
           "cpu (s)", "ratio", "peak MiB", "output bytes", "zlib bytes", "size", "1 segment", "size", "same");
    // The programs take turns, run after run, so that a change in the
    // machine's load falls on all of them alike.
    std::vector<measurement> measured(programs.size());
    bool ok = true;
    for (int i = 0; i < runs; i++) {
        for (size_t k = 0; k < programs.size(); k++) {
            programs[k].args[1] = input;
            programs[k].args[2] = output_of(dir, k);
            ok = run_once(programs[k], measured[k]) && ok;
        }
    }
    double reference_wall = 0, reference_cpu = 0;
    std::string one_thread_output;
    double default_wall = 0, poisson_wall = 0, default_cpu = 0, poisson_cpu = 0;
    long poisson_peak_kib = 0;
    for (size_t k = 0; k < programs.size(); k++) {
        const program& p = programs[k];
        const measurement& m = measured[k];
        const std::string output = output_of(dir, k);
        if (m.wall.empty()) {
            unlink(output.c_str());
            continue;
        }
        double wall = median(m.wall), cpu = median(m.cpu);
        if (reference_wall == 0) {
            reference_wall = wall;
            reference_cpu = cpu;
        }
        // The same bytes at one thread and at all.
        std::string same = "-";
        if (p.threads == "1")
            one_thread_output = contents(output);
        else if (!p.threads.empty())
            same = contents(output) == one_thread_output ? "yes" : "NO";
        long long bytes = file_size(output), zlib = -1, one_segment = -1;
        single_stream_sizes(output, scratch, zlib, one_segment);
        unlink(output.c_str());
        printf("%-13s %8.3f %6.3f %8.3f %6.3f %9.1f %12lld %12lld %6.4f %12lld %6.4f %5s\n", p.name.c_str(),
               wall, wall / reference_wall, cpu, cpu / reference_cpu, double(m.peak_kib) / 1024, bytes, zlib,
               double(bytes) / double(zlib), one_segment, double(bytes) / double(one_segment), same.c_str());
        if (p.name == "heightmap " + all) {
            default_wall = wall;
            default_cpu = cpu;
        }
        if (p.name == "poisson " + all) {
            poisson_wall = wall;
            poisson_cpu = cpu;
            poisson_peak_kib = m.peak_kib;
        }
    }
    // RGBA source and output, 4 bytes a pixel each, and three doubles.
    const double budget_mib = double(size) * size * (4 + 4 + 3 * 8) / (1024 * 1024);
    if (default_wall > 0 && poisson_wall > 0)
        printf("poisson at %s threads: %.2f x the default's wall time (goal 2 at most), %.2f x its processor "
               "time, peak %.1f MiB of a budget of %.1f MiB\n",
               all.c_str(), poisson_wall / default_wall, poisson_cpu / default_cpu,
               double(poisson_peak_kib) / 1024, budget_mib);
    printf("load average %s\n", load_average().c_str());
    unlink(input.c_str());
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
