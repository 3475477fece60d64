// imagetools_bench [RUNS [SIZE...]]: for each SIZE (4096, 1024, 256 and 64
// by default) generates a SIZE x SIZE normal map and runs, RUNS (5; at least
// 41 for 256 and less) times each, taking turns: the reference (libpng
// decode, red and blue swapped, libpng's level-9 single-stream encode, one
// core), swizzle (pattern rgba) and heightmap with --filter=none and
// --filter=auto, and heightmap --method=poisson, the tools on all threads.
// Prints per program the median wall and processor time and their ratios to
// the reference, the peak memory, and the size of its output against the
// same pixels written by libpng as one level-9 stream and by the tools'
// writer as one segment; and whether one thread writes the same bytes. Then
// poisson against the default, the goals at 4096 x 4096, and the small
// images' wall ratios. The load average is printed before and after each
// size. The files go in a scratch folder under $TMPDIR (or /tmp).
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

// A program as the benchmark runs it: "IN" and "OUT" in args stand for the
// input and output paths.
struct program {
    std::string name;
    std::vector<std::string> args;
    std::string threads; // LC_THREADS, empty for the machine's
};

// Wall-time ratios to the reference for the summary, by size and program.
std::vector<std::string> small_ratios;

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
bool run_once(const program& p, const std::string& input, const std::string& output, measurement& m)
{
    program filled = p;
    for (std::string& arg : filled.args)
        arg = arg == "IN" ? input : arg == "OUT" ? output : arg;
    run_options options;
    if (!p.threads.empty())
        options.env = {"LC_THREADS=" + p.threads};
    auto start = std::chrono::steady_clock::now();
    child_result run = run_program(filled.args[0], filled.args, options);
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

// Prints the goals the 4096 x 4096 figures are held to.
void print_goals(const std::vector<program>& programs, const std::vector<double>& ratios,
                 const std::vector<long long>& sizes)
{
    auto at = [&](const std::string& name) {
        for (size_t k = 0; k < programs.size(); k++)
            if (programs[k].name == name)
                return k;
        return size_t(0);
    };
    printf("goals: swizzle auto %lld bytes (23371330 at most); wall ratios: swizzle none %.3f (0.37), "
           "swizzle auto %.3f (0.45), heightmap none %.3f (0.40), heightmap auto %.3f (0.45)\n",
           sizes[at("swizzle auto")], ratios[at("swizzle none")], ratios[at("swizzle auto")],
           ratios[at("heightmap none")], ratios[at("heightmap auto")]);
}

bool bench_size(const std::string& dir, uint32_t size, int runs)
{
    std::string input = dir + "/normalmap.png", scratch = dir + "/single.png";
    pixel_image map;
    if (!make_normal_map(size, size, 1, map) || save_png("imagetools_bench", input.c_str(), map) != 0)
        return false;
    map = pixel_image{};
    malloc_trim(0);
    // Small images take a few milliseconds: more runs steady their medians.
    if (size <= 256)
        runs = std::max(runs, 41);
    std::string all = std::to_string(deflate_threads());
    std::vector<program> programs = {
        {"reference", {BENCH_REFERENCE_PROGRAM, "IN", "OUT"}, ""},
        {"swizzle none", {SWIZZLE_PROGRAM, "--filter=none", "IN", "OUT", "rgba"}, all},
        {"swizzle auto", {SWIZZLE_PROGRAM, "--filter=auto", "IN", "OUT", "rgba"}, all},
        {"heightmap none", {HEIGHTMAP_PROGRAM, "--filter=none", "IN", "OUT"}, all},
        {"heightmap auto", {HEIGHTMAP_PROGRAM, "--filter=auto", "IN", "OUT"}, all},
        {"poisson", {HEIGHTMAP_PROGRAM, "--method=poisson", "IN", "OUT"}, all},
    };
    printf("\n%u x %u RGBA normal map, %lld bytes as PNG; median of %d runs, %s threads; load average %s\n",
           size, size, file_size(input), runs, all.c_str(), load_average().c_str());
    printf("%-14s %8s %6s %8s %6s %9s %12s %12s %6s %12s %6s %5s\n", "program", "wall (s)", "ratio",
           "cpu (s)", "ratio", "peak MiB", "output bytes", "zlib bytes", "size", "1 segment", "size", "same");
    // The programs take turns, run after run, so that a change in the
    // machine's load falls on all of them alike.
    std::vector<measurement> measured(programs.size());
    bool ok = true;
    for (int i = 0; i < runs; i++)
        for (size_t k = 0; k < programs.size(); k++)
            ok = run_once(programs[k], input, output_of(dir, k), measured[k]) && ok;
    double reference_wall = 0, reference_cpu = 0;
    std::vector<double> ratios(programs.size(), 0);
    std::vector<long long> sizes(programs.size(), 0);
    for (size_t k = 0; k < programs.size(); k++) {
        const program& p = programs[k];
        const measurement& m = measured[k];
        const std::string output = output_of(dir, k);
        if (m.wall.empty()) {
            unlink(output.c_str());
            continue;
        }
        double wall = median(m.wall), cpu = median(m.cpu);
        if (k == 0) {
            reference_wall = wall;
            reference_cpu = cpu;
        }
        // The same bytes at one thread as at all.
        std::string same = "-";
        if (!p.threads.empty()) {
            program one = p;
            one.threads = "1";
            measurement ignored;
            const std::string one_output = dir + "/one.png";
            same = run_once(one, input, one_output, ignored) && contents(one_output) == contents(output)
                       ? "yes"
                       : "NO";
            unlink(one_output.c_str());
        }
        long long bytes = file_size(output), zlib = -1, one_segment = -1;
        single_stream_sizes(output, scratch, zlib, one_segment);
        unlink(output.c_str());
        ratios[k] = wall / reference_wall;
        sizes[k] = bytes;
        printf("%-14s %8.3f %6.3f %8.3f %6.3f %9.1f %12lld %12lld %6.4f %12lld %6.4f %5s\n", p.name.c_str(),
               wall, ratios[k], cpu, cpu / reference_cpu, double(m.peak_kib) / 1024, bytes, zlib,
               double(bytes) / double(zlib), one_segment, double(bytes) / double(one_segment), same.c_str());
    }
    const double default_wall = ratios[3], poisson_wall = ratios[5];
    const double budget_mib = double(size) * size * (4 + 4 + 3 * 8) / (1024 * 1024);
    if (default_wall > 0 && poisson_wall > 0)
        printf("poisson: %.2f x the default's wall time (goal 2 at most), peak %.1f MiB of a budget of %.1f "
               "MiB\n",
               poisson_wall / default_wall, double(measured[5].peak_kib) / 1024, budget_mib);
    if (size == 4096)
        print_goals(programs, ratios, sizes);
    if (size <= 256) {
        char line[256];
        snprintf(line, sizeof line,
                 "%4u x %-4u  swizzle none %.2f, auto %.2f; heightmap none %.2f, auto %.2f", size, size,
                 ratios[1], ratios[2], ratios[3], ratios[4]);
        small_ratios.push_back(line);
    }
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
        sizes = {4096, 1024, 256, 64};
    if (runs < 1 || std::any_of(sizes.begin(), sizes.end(), [](uint32_t s) { return s < 1 || s > 16384; })) {
        fputs("usage: imagetools_bench [RUNS [SIZE...]]\n", stderr);
        return 2;
    }
    // Every program writes on the same file system: $TMPDIR's, or /tmp's.
    const char* tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/imagetools-bench-XXXXXX";
    if (!mkdtemp(dir.data())) {
        perror("imagetools_bench: mkdtemp");
        return 1;
    }
    printf("files in %s\n", dir.c_str());
    int status = 0;
    for (uint32_t size : sizes)
        if (!bench_size(dir, size, runs))
            status = 1;
    if (!small_ratios.empty()) {
        printf("\nsmall images, wall time against the reference (goal 1.25 at most):\n");
        for (const std::string& line : small_ratios)
            printf("  %s\n", line.c_str());
    }
    rmdir(dir.c_str());
    return status;
}
