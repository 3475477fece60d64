// Benchmark of the rewriter: one pass over a large configuration file against
// a plain copy of the same file through a temporary file and back, and clicks
// (two passes) on a configuration file of realistic size. Prints the figures.
//   rewrite_bench [SIZE_MB]   (default 50; files go to a scratch directory)
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "datadir.h"
#include "model.h"
#include "rewrite.h"
#include "setupfile.h"

namespace {

using bench_clock = std::chrono::steady_clock;

double ms_since(bench_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(bench_clock::now() - start).count();
}

// One block in each of the forms the file can hold: enabled, disabled, bare,
// shared by two names, indented with an element behind the closer.
void write_blocks(std::FILE* out, int n)
{
    static const char* const forms[] = {
        "  <!-- #high -->\n    <detail level='%d' shadows='on' textures='full'/>\n  <!-- #end -->\n",
        "  <!-- #low\n    <detail level='%d' shadows='off' textures='half'/>\n#end -->\n",
        "#medium\n    <detail level='%d' shadows='soft' textures='full'/>\n#end\n",
        "  <!-- #640x480 800x600 high --> <depth bits='32'/>\n    <gamma value='%d'/>\n  <!-- #end -->\n",
        "  <!-- #800x600 <size w='800'/> high -->\n    <size h='%d'/>\n  <!-- #end -->\n",
        "<!-- #set Detail high -->\n    <plain attribute='%d' text='not part of any block at all'/>\n",
    };
    for (int i = 0; i < n; ++i)
        std::fprintf(out, forms[i % 6], i);
}

// Writes a configuration file of about the given size in bytes.
void make_config(const std::string& path, long bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fputs("<?xml version='1.0'?>\n<!--\n#groups Detail Resolution\n#cat Detail low medium high\n"
               "#cat Resolution 640x480 800x600\n#set Detail high\n#set Resolution 800x600\n#endheader\n-->\n"
               "<config>\n",
               out);
    while (std::ftell(out) < bytes)
        write_blocks(out, 6);
    std::fputs("</config>\n", out);
    std::fclose(out);
}

bool copy_file(const std::string& from, const std::string& to, bool flush_to_disk)
{
    int in = open(from.c_str(), O_RDONLY);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(1 << 17);
    bool ok = in >= 0 && out >= 0;
    for (ssize_t got; ok && (got = read(in, buffer.data(), buffer.size())) > 0;)
        ok = write(out, buffer.data(), static_cast<std::size_t>(got)) == got;
    if (ok && flush_to_disk)
        ok = fsync(out) == 0;
    if (in >= 0)
        close(in);
    if (out >= 0)
        close(out);
    return ok;
}

// The I/O a pass cannot avoid: read the file and write the temporary file,
// read that and write the new file, which a safe replace then flushes and
// renames. Without the flush it is the bare page-cache copy.
double floor_ms(const std::string& config, const std::string& temp, bool flush_to_disk)
{
    std::string staging = config + ".staging";
    auto start = bench_clock::now();
    if (!copy_file(config, temp, false) || !copy_file(temp, staging, flush_to_disk)
        || std::rename(staging.c_str(), config.c_str()) != 0) {
        std::fprintf(stderr, "copy failed\n");
        std::exit(1);
    }
    return ms_since(start);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long max_rss_kb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void bench_clicks(const std::string& dir, std::string* config)
{
    *config = dir + "/small.xml";
    make_config(*config, 100 * 1024);
    CONFIG.config_file = config->data();
    const int clicks = 50;
    std::vector<double> times;
    for (int i = 0; i < clicks; ++i) {
        const char* from = i % 2 == 0 ? "high" : "low";
        const char* to = i % 2 == 0 ? "low" : "high";
        auto start = bench_clock::now();
        DisableSetting(from, "Detail");
        EnableSetting(to, "Detail");
        times.push_back(ms_since(start));
    }
    std::printf("click (two passes) on %ld KB: median %.2f ms, worst %.2f ms over %d clicks\n",
                static_cast<long>(std::filesystem::file_size(*config) / 1024), median(times),
                *std::max_element(times.begin(), times.end()), clicks);
}

void bench_large(const std::string& dir, long megabytes, std::string* config, std::string* temp)
{
    *config = dir + "/large.xml";
    make_config(*config, megabytes * 1024 * 1024);
    CONFIG.config_file = config->data();
    std::vector<double> pass, flushed_floor, bare_floor;
    for (int run = 0; run < 3; ++run) {
        auto start = bench_clock::now();
        DisableSetting(run % 2 == 0 ? "high" : "low", "Detail");
        pass.push_back(ms_since(start));
        flushed_floor.push_back(floor_ms(*config, *temp, true));
        bare_floor.push_back(floor_ms(*config, *temp, false));
    }
    double p = median(pass), f = median(flushed_floor), b = median(bare_floor);
    std::printf("file of %.1f MB, medians of 3 runs\n",
                static_cast<double>(std::filesystem::file_size(*config)) / (1024.0 * 1024.0));
    std::printf("  one DisableSetting pass:                      %8.1f ms\n", p);
    std::printf("  I/O floor, copy through temp and back + fsync: %8.1f ms   ratio %.2f\n", f, p / f);
    std::printf("  I/O floor, copy through temp and back:         %8.1f ms   ratio %.2f\n", b, p / b);
}

} // namespace

int main(int argc, char** argv)
{
    long megabytes = argc > 1 ? std::atol(argv[1]) : 50;
    std::string pattern = (std::filesystem::temp_directory_path() / "lc-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string dir = pattern, config, temp = dir + "/config.temp";
    std::snprintf(origpath, ORIGPATH_SIZE, "%s", dir.c_str());
    CONFIG.temp_file = temp.data();
    origconfig = false;

    bench_clicks(dir, &config);
    long rss_small = max_rss_kb();
    bench_large(dir, megabytes, &config, &temp);
    std::printf("peak resident memory: %ld KB after the clicks, %ld KB after the large passes\n", rss_small,
                max_rss_kb());
    std::filesystem::remove_all(dir);
    return 0;
}
