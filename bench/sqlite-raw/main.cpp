// cot-sqlite-raw: the server's query run through nothing but SQLite's C
// API, on the settings the server's connections have, as the peer of
// appserver in bench/run.
//   cot-sqlite-raw scan --db FILE --pragmas FILE --sql FILE [--param V]...
//       steps every row, reading every column in its own type; prints
//       "ms=... rows=..."
//   cot-sqlite-raw loop ... --threads N --seconds S [--warmup S]
//       N threads, each with its connection and the statement prepared once,
//       run the query in a loop; prints "calls_per_s=... p50_ms=... p99_ms=..."
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options
{
    std::string mode, db, pragmas, sql;
    std::vector<std::string> params;
    int threads = 1;
    double seconds = 10, warmup = 1;
};

// Ends the process with status 2. std::exit does not unwind the stack, so a half-built Query is
// left for the process end to reclaim.
[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "cot-sqlite-raw: %s\n", message.c_str());
    std::exit(2);
}

std::string fileText(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Options parse(int argc, char **argv)
{
    Options options;
    if (argc < 2)
        fail("usage: cot-sqlite-raw scan|loop --db FILE --pragmas FILE --sql FILE [--param V]... "
             "[--threads N --seconds S --warmup S]");
    options.mode = argv[1];
    // Options come as name and value pairs, so each turn takes two arguments. The value is checked
    // first: a last argument standing alone is reported as missing its value even when its name is
    // unknown.
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            fail("missing value for " + name);
        const std::string value = argv[++i];
        if (name == "--db")
            options.db = value;
        else if (name == "--pragmas")
            options.pragmas = fileText(value);
        else if (name == "--sql")
            options.sql = fileText(value);
        else if (name == "--param")
            options.params.push_back(value);
        else if (name == "--threads")
            options.threads = std::max(1, std::atoi(value.c_str()));
        else if (name == "--seconds")
            options.seconds = std::atof(value.c_str());
        else if (name == "--warmup")
            options.warmup = std::atof(value.c_str());
        else
            fail("unknown option " + name);
    }
    if (options.mode != "scan" && options.mode != "loop")
        fail("the mode is scan or loop");
    // An empty SQL file is refused here just like a missing --sql.
    if (options.db.empty() || options.sql.empty())
        fail("--db and --sql are needed");
    return options;
}

// One read-only connection with the server's settings and the query prepared.
class Query
{
public:
    explicit Query(const Options &options)
    {
        if (sqlite3_open_v2(options.db.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            fail("cannot open " + options.db);
        char *error = nullptr;
        if (sqlite3_exec(m_db, options.pragmas.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
            fail(std::string("pragmas: ") + (error ? error : "?"));
        // The persistent flag tells SQLite that the statement will be kept and reused many times.
        // With no tail pointer asked for, only the first statement of the text is compiled.
        if (sqlite3_prepare_v3(m_db, options.sql.c_str(), int(options.sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &m_statement, nullptr)
            != SQLITE_OK)
            fail(std::string("prepare: ") + sqlite3_errmsg(m_db));
        // A copy of its own, because run() binds these strings without SQLite copying them.
        m_params = options.params;
    }
    ~Query()
    {
        // The statement goes first: sqlite3_close refuses to close a connection that still has an
        // unfinalized statement.
        sqlite3_finalize(m_statement);
        sqlite3_close(m_db);
    }
    // A copy would finalize and close the same handles a second time.
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    // Every row stepped, every column read in its own type; the row count.
    long long run()
    {
        // A statement that has been stepped must be reset before it can be bound again; on the
        // first run this does nothing.
        sqlite3_reset(m_statement);
        // SQLite numbers parameters from 1, hence i + 1. Each is bound as text, and SQLITE_STATIC
        // promises that the bytes stay put, which m_params does for the life of the statement.
        for (size_t i = 0; i < m_params.size(); ++i)
            sqlite3_bind_text(m_statement, int(i + 1), m_params[i].data(), int(m_params[i].size()), SQLITE_STATIC);
        long long rows = 0;
        const int columns = sqlite3_column_count(m_statement);
        int status;
        while ((status = sqlite3_step(m_statement)) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c)
                touch(c);
        }
        // The loop ends on anything other than a row, so an error has to be told apart here from
        // the normal end.
        if (status != SQLITE_DONE)
            fail(std::string("step: ") + sqlite3_errmsg(m_db));
        return rows;
    }

    // Adds up over all runs of this Query, as run() does not clear it.
    unsigned long long checksum() const { return m_checksum; }

private:
    void touch(int column)
    {
        // The type is asked before any value is read, since a converting read can make the
        // reported type meaningless. NULL adds nothing.
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            m_checksum += (unsigned long long)sqlite3_column_int64(m_statement, column);
            break;
        case SQLITE_FLOAT:
            m_checksum += (unsigned long long)sqlite3_column_double(m_statement, column);
            break;
        case SQLITE_TEXT: {
            // The text is fetched before its length, so that the byte count is that of the UTF-8
            // form. "abc" adds 3 + 99 = 102, and an empty text adds 0 without its last byte being
            // looked up.
            const unsigned char *text = sqlite3_column_text(m_statement, column);
            const int bytes = sqlite3_column_bytes(m_statement, column);
            m_checksum += bytes + (bytes > 0 ? text[bytes - 1] : 0);
            break;
        }
        default:
            break;
        }
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    std::vector<std::string> m_params;
    unsigned long long m_checksum = 0;
};

int scan(const Options &options)
{
    const Clock::time_point start = Clock::now();
    Query query(options);
    const long long rows = query.run();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("ms=%.3f rows=%lld checksum=%llu\n", ms, rows, query.checksum());
    return 0;
}

int loop(const Options &options)
{
    std::atomic<bool> measuring = false, stop = false;
    // Sized before the threads start and never resized, so each thread can append to its own
    // element without a lock.
    std::vector<std::vector<long long>> latencies(size_t(options.threads));
    std::vector<std::thread> threads;
    for (int t = 0; t < options.threads; ++t)
        threads.emplace_back([&, t] {
            Query query(options);
            std::vector<long long> &mine = latencies[size_t(t)];
            // Room for 262144 samples up front, which keeps reallocation out of the loop until
            // then.
            mine.reserve(1 << 18);
            while (!stop) {
                const Clock::time_point start = Clock::now();
                query.run();
                // Tested after the call: one begun during the warm-up but finished inside the
                // window counts, and one finished after the window does not.
                if (measuring)
                    mine.push_back(std::chrono::nanoseconds(Clock::now() - start).count());
            }
        });
    std::this_thread::sleep_for(std::chrono::duration<double>(options.warmup));
    measuring = true;
    // The window is timed rather than taken from options.seconds, because a sleep may last longer
    // than asked.
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
    measuring = false;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // Each thread finishes its current call before it sees this. The joins must precede the merge
    // below, which reads what the threads wrote.
    stop = true;
    for (std::thread &thread : threads)
        thread.join();
    std::vector<long long> all;
    for (const auto &mine : latencies)
        all.insert(all.end(), mine.begin(), mine.end());
    std::sort(all.begin(), all.end());
    const auto percentile = [&](double fraction) {
        // Picks from the sorted nanoseconds and turns them into milliseconds: of 1000 samples,
        // 0.50 takes index 500 and 0.99 index 990. The min keeps the index inside the list, and no
        // samples give 0.
        return all.empty() ? 0.0 : double(all[std::min(all.size() - 1, size_t(fraction * double(all.size())))]) / 1e6;
    };
    std::printf("threads=%d calls=%zu calls_per_s=%.0f p50_ms=%.3f p99_ms=%.3f\n", options.threads, all.size(),
                double(all.size()) / elapsed, percentile(0.50), percentile(0.99));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Parsing makes no SQLite call, so the sqlite3_config below still comes before the library is
    // initialised, after which it would be refused.
    const Options options = parse(argc, argv);
    // As the server does before its first connection: no process-wide
    // allocation statistics, which serialise every thread's allocations.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return options.mode == "scan" ? scan(options) : loop(options);
}
