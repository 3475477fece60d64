// imagetools_bench [SIZE [RUNS]]: generates a SIZE x SIZE normal map (4096 by
// default) and times swizzle (pattern bgrA), heightmap and the plain
// decode-and-encode reference on it, best of RUNS (3) each. Prints the
// times, their ratios to the reference, each program's peak memory against
// its budget (the images it must hold, plus 10%) and the output sizes.
#include "normalmap_gen.h"
#include "pngio/pngio.h"
#include "pngio/tool_files.h"
#include "testing/process.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct measurement {
    double seconds = 1e30;
    long peak_kib = 0;
    long long output_bytes = 0;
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

// Runs args once and folds its time and peak memory into best.
bool run_once(const std::vector<std::string>& args, measurement& best)
{
    auto start = std::chrono::steady_clock::now();
    ChildResult run = run_program(args[0], args);
    if (run.status != 0) {
        fprintf(stderr, "imagetools_bench: %s failed: %s", args[0].c_str(), run.err.c_str());
        return false;
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best.seconds = std::min(best.seconds, elapsed.count());
    best.peak_kib = std::max(best.peak_kib, run.peak_kib);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    uint32_t size = argc > 1 ? uint32_t(strtoul(argv[1], nullptr, 10)) : 4096;
    int runs = argc > 2 ? atoi(argv[2]) : 3;
    if (size < 1 || size > 16384 || runs < 1) {
        fputs("usage: imagetools_bench [SIZE [RUNS]]\n", stderr);
        return 2;
    }
    char dir_template[] = "/tmp/imagetools-bench-XXXXXX";
    if (!mkdtemp(dir_template)) {
        perror("imagetools_bench: mkdtemp");
        return 1;
    }
    std::string dir = dir_template;
    std::string input = dir + "/normalmap.png", output = dir + "/out.png";
    unsigned char* pixels = make_normal_map(size, size, 1);
    if (!pixels || save_png("imagetools_bench", input.c_str(), pixels, size, size, 8, PNG_HAS_ALPHA) != 0)
        return 1;

    program programs[] = {
        {"reference", {BENCH_REFERENCE_PROGRAM}, 1},
        {"swizzle bgrA", {SWIZZLE_PROGRAM, "", "", "bgrA"}, 2},
        {"heightmap", {HEIGHTMAP_PROGRAM}, 3},
    };
    double image_mib = double(size) * size * 4 / (1 << 20);
    printf("source: %u x %u RGBA normal map, %lld bytes as PNG; best of %d runs\n", size, size,
           file_size(input), runs);
    printf("%-14s %9s %7s %10s %11s %13s\n", "program", "time (s)", "ratio", "peak MiB", "budget MiB",
           "output bytes");
    double reference_seconds = 0;
    int status = 0;
    for (program& p : programs) {
        p.args.resize(std::max<size_t>(p.args.size(), 3));
        p.args[1] = input;
        p.args[2] = output;
        measurement m;
        for (int i = 0; i < runs; i++)
            if (!run_once(p.args, m))
                status = 1;
        m.output_bytes = file_size(output);
        if (reference_seconds == 0)
            reference_seconds = m.seconds;
        printf("%-14s %9.3f %7.3f %10.1f %11.1f %13lld\n", p.name, m.seconds, m.seconds / reference_seconds,
               double(m.peak_kib) / 1024.0, p.images * image_mib * 1.1, m.output_bytes);
    }
    unlink(input.c_str());
    unlink(output.c_str());
    rmdir(dir.c_str());
    return status;
}
