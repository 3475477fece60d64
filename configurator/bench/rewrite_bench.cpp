// Benchmark of the rewriter: one pass over a large configuration file against
// a plain copy of the same file through a temporary file and back, and clicks
// (two passes) on a configuration file of realistic size, each against the
// same work done by the configctl program. Prints the figures.
//   rewrite_bench [SIZE_MB]   (default 50; files go to a scratch directory)
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "configurator/wrappers.h"
#include "settings/datadir.h"
#include "rewrite/rewrite.h"
#include "rewrite/settings_switch.h"
#include "rewrite/switchchoice.h"
#include "settings/setupfile.h"
#include "testing/process.h"

namespace {

// Wall-clock and processor time of one run, in milliseconds.
struct timing {
    double wall;
    double cpu;
};

double cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

timing measure(const std::function<void()>& run)
{
    auto wall_start = std::chrono::steady_clock::now();
    double cpu_start = cpu_ms();
    run();
    double cpu = cpu_ms() - cpu_start;
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_start).count(),
            cpu};
}

// The best of several runs: on a machine shared with other work, the fastest
// run is the one least disturbed.
timing best(const std::vector<timing>& runs)
{
    timing b = runs.front();
    for (const timing& t : runs) {
        b.wall = std::min(b.wall, t.wall);
        b.cpu = std::min(b.cpu, t.cpu);
    }
    return b;
}

// Blocks in every form the file can hold: enabled, disabled, bare, shared by
// several names, indented with an element behind the closer, names cut short
// by an element; each with a few content lines. Now and then a #set line.
void write_block(std::FILE* out, long n)
{
    static const char* const markers[] = {
        "  <!-- #high -->\n",
        "  <!-- #low\n",
        "#medium\n",
        "  <!-- #640x480 800x600 high --> <depth bits='32'/>\n",
        "  <!-- #800x600 <size w='800'/> high -->\n",
        "  <!-- #low medium-->\n",
    };
    static const char* const ends[] = {"  <!-- #end -->\n", "#end -->\n",        "#end\n",
                                       "  <!-- #end -->\n", "  <!-- #end -->\n", "#end -->\n"};
    int form = static_cast<int>(n % 6);
    std::fputs(markers[form], out);
    std::fprintf(out, "    <detail level='%ld' shadows='on' textures='full' distance='%ld'/>\n", n % 7,
                 n * 13);
    std::fprintf(out, "    <light count='%ld' bloom='yes'/>\n", n % 5);
    std::fputs("    <texture name='hull_plating_diffuse.png' filter='trilinear'/>\n", out);
    std::fputs(ends[form], out);
    if (n % 50 == 0)
        std::fputs("<!-- #set Detail high -->\n", out);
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
    for (long n = 0; std::ftell(out) < bytes; ++n)
        write_block(out, n);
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
// read that and write the new file, which a safe replace flushes to disk and
// renames. Without the flush it is the bare page-cache copy.
void copy_through_temp(const std::string& config, const std::string& temp, bool flush_to_disk)
{
    std::string staging = config + ".staging";
    if (!copy_file(config, temp, false) || !copy_file(temp, staging, flush_to_disk)
        || std::rename(staging.c_str(), config.c_str()) != 0) {
        std::fprintf(stderr, "copy through %s failed\n", temp.c_str());
        std::exit(1);
    }
}

// Runs a program with the arguments and waits for it, its output sent to
// /dev/null (kept, it would count in this program's memory) and what it says
// on standard error passed on; ends the benchmark when it fails (status 1 is
// allowed where findings give it).
void run_or_stop(const char* program, const std::vector<std::string>& args, int allowed_status)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    run_options options;
    options.output_file = "/dev/null";
    const child_result r = run_program(program, argv, options);
    std::fputs(r.err.c_str(), stderr);
    if (r.status != 0 && r.status != allowed_status) {
        std::fprintf(stderr, "%s %s failed\n", program, args.empty() ? "" : args.back().c_str());
        std::exit(1);
    }
}

long max_rss_kb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Clicks between two choices of a 100 KB file in directory dir.
void bench_clicks(const std::string& dir)
{
    std::string config = dir + "/small.xml", temp = dir + "/small.temp";
    make_config(config, 100 * 1024);
    CONFIG.config_file = config.data();
    CONFIG.temp_file = temp.data();
    const int clicks = 50;
    std::vector<timing> runs;
    for (int i = 0; i < clicks; ++i) {
        const char* from = i % 2 == 0 ? "high" : "low";
        const char* to = i % 2 == 0 ? "low" : "high";
        runs.push_back(measure([&] {
            DisableSetting(from, "Detail");
            EnableSetting(to, "Detail");
        }));
    }
    timing m = best(runs);
    std::printf("click (two passes) on %ld KB in %s: best %.2f ms wall, %.2f ms processor, of %d clicks\n",
                static_cast<long>(std::filesystem::file_size(config) / 1024), dir.c_str(), m.wall, m.cpu,
                clicks);

    // The same switches by the program, in an installation whose per-user
    // directory is the data directory itself.
    std::FILE* setup = std::fopen((dir + "/setup.config").c_str(), "w");
    std::fputs("program_name Bench\nconfig_file small.xml\ntemp_file small.temp\ncolumns 3\n", setup);
    std::fclose(setup);
    std::FILE* version = std::fopen((dir + "/Version.txt").c_str(), "w");
    std::fprintf(version, "%s\n", dir.c_str());
    std::fclose(version);
    std::vector<timing> program;
    for (int i = 0; i < clicks; ++i)
        program.push_back(measure([&] {
            run_or_stop(CONFIGCTL, {"--data", dir, "set", "Detail", i % 2 == 0 ? "low" : "high"}, 0);
        }));
    // What starting any program costs on this machine, which no command can go below.
    std::vector<timing> start;
    for (int i = 0; i < clicks; ++i)
        start.push_back(measure([] { run_or_stop("/bin/true", {}, 0); }));
    timing p = best(program), t = best(start);
    std::printf("  configctl set, same file: best %.2f ms wall; set/click %.2f; starting /bin/true %.2f ms, "
                "(set - start)/click %.2f\n",
                p.wall, p.wall / m.wall, t.wall, (p.wall - t.wall) / m.wall);
}

// What a click does once the lock is free.
void click(const char* group, const char* choice)
{
    const settings_files files =
        make_settings_files(origpath, CONFIG.config_file, CONFIG.temp_file, origconfig);
    writers_lock held;
    try_lock_writers(files, &held);
    switch_settings(files, select({{group, choice}}, files.settings_name), &held);
}

// Clicks and configctl set per second on the example data (EXAMPLE_DATA), in
// an installation whose per-user directory is the data directory itself.
void bench_example(const std::string& dir)
{
    namespace fs = std::filesystem;
    for (const char* name : {"setup.config", "settings.xml", "readme.txt"})
        fs::copy_file(std::string(EXAMPLE_DATA) + "/" + name, dir + "/" + name,
                      fs::copy_options::overwrite_existing);
    std::FILE* version = std::fopen((dir + "/Version.txt").c_str(), "w");
    std::fprintf(version, "%s\n", dir.c_str());
    std::fclose(version);
    std::snprintf(origpath, ORIGPATH_SIZE, "%s", dir.c_str());
    const std::string cwd = fs::current_path().string();
    fs::current_path(dir);
    static char config_file[] = "settings.xml", temp_file[] = "settings.tmp";
    CONFIG.config_file = config_file;
    CONFIG.temp_file = temp_file;
    LoadConfig();
    const int clicks = 200;
    auto click_runs = measure([&] {
        for (int i = 0; i < clicks; ++i)
            click("Detail", i % 2 == 0 ? "low" : "high");
    });
    auto set_runs = measure([&] {
        for (int i = 0; i < clicks; ++i)
            run_or_stop(CONFIGCTL, {"--data", dir, "set", "Detail", i % 2 == 0 ? "low" : "high"}, 0);
    });
    fs::current_path(cwd);
    std::printf("example data in %s: %.0f clicks/s, %.0f configctl set/s\n", dir.c_str(),
                clicks * 1000.0 / click_runs.wall, clicks * 1000.0 / set_runs.wall);
}

void print_ratio(const char* what, timing floor, timing pass)
{
    std::printf("  %-52s %8.1f ms wall %8.1f ms processor; pass/floor %.2f wall, %.2f processor\n", what,
                floor.wall, floor.cpu, pass.wall / floor.wall, pass.cpu / floor.cpu);
}

void bench_large(const std::string& dir, long megabytes)
{
    std::string config = dir + "/large.xml", temp = dir + "/large.temp";
    make_config(config, megabytes * 1024 * 1024);
    CONFIG.config_file = config.data();
    CONFIG.temp_file = temp.data();
    std::vector<timing> pass, flushed, bare;
    for (int run = 0; run < 5; ++run) {
        pass.push_back(measure([run] { DisableSetting(run % 2 == 0 ? "high" : "low", "Detail"); }));
        flushed.push_back(measure([&] { copy_through_temp(config, temp, true); }));
        bare.push_back(measure([&] { copy_through_temp(config, temp, false); }));
    }
    timing p = best(pass);
    std::printf("file of %.1f MB, best of 5 runs\n",
                static_cast<double>(std::filesystem::file_size(config)) / (1024.0 * 1024.0));
    std::printf("  %-52s %8.1f ms wall %8.1f ms processor\n", "one DisableSetting pass", p.wall, p.cpu);
    print_ratio("I/O floor: copy through temp and back, fsync, rename", best(flushed), p);
    print_ratio("I/O floor: copy through temp and back, no fsync", best(bare), p);

    std::vector<timing> check;
    for (int run = 0; run < 5; ++run)
        check.push_back(measure([&] { run_or_stop(CONFIGCTL, {"--file", config, "check"}, 1); }));
    timing c = best(check);
    std::printf("  %-52s %8.1f ms wall; check/pass %.2f\n", "configctl check (the program, whole)", c.wall,
                c.wall / p.wall);
}

std::string scratch_dir(const std::string& parent)
{
    std::string pattern = parent + "/lc-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror(pattern.c_str());
        std::exit(1);
    }
    return pattern;
}

} // namespace

int main(int argc, char** argv)
{
    long megabytes = argc > 1 ? std::atol(argv[1]) : 50;
    std::string dir = scratch_dir(std::filesystem::temp_directory_path().string());
    std::snprintf(origpath, ORIGPATH_SIZE, "%s", dir.c_str());
    origconfig = false;

    bench_example(dir);
    if (argc > 2 && std::string(argv[2]) == "example")
        return 0;
    bench_clicks(dir);
    // A memory file system shows the cost of a click without the disk flushes.
    if (std::filesystem::is_directory("/dev/shm")) {
        std::string shm = scratch_dir("/dev/shm");
        bench_clicks(shm);
        std::filesystem::remove_all(shm);
    }
    long rss_small = max_rss_kb();
    bench_large(dir, megabytes);
    std::printf("peak resident memory: %ld KB after the clicks, %ld KB after the large passes\n", rss_small,
                max_rss_kb());
    std::filesystem::remove_all(dir);
    return 0;
}
