// Record list operations on 100,000 records: sorting by key, a marking
// search over every record, and moving to the last record by number.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "bench/run_length.h"
#include "model/bib_database.h"

namespace {

// Fills a database with generated records and times sorting, searching and moving in it. The sorts
// reorder the records, so each of their iterations builds and frees its own Databases while the
// clock is paused. The other benchmarks use the one from Shared(), where the current record and
// any marks carry over between iterations and benchmarks.
constexpr int kRecords = 100000;

// records points at definitions, so the struct must stay where it was built. Members are destroyed
// in reverse order, which keeps definitions alive longer than records.
struct Databases {
  CBibDatabase definitions;
  CBibDatabase records;

  Databases() {
    definitions.AddRecord(false, false);
    definitions.m_work.m_strTypeName = "article";
    // A name's place here is the field number used below: 0 is author, 3 is year.
    const char* names[] = {"author", "title", "journal", "year", "abstract"};
    for (int i = 0; i < 5; ++i) definitions.m_work.SetField(i, names[i]);
    definitions.StoreRecord();
    records.m_pTypes = &definitions;
    definitions.GoFirst(false);

    // The fixed seed gives every build the same keys, so both sorts work on equal data.
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (int n = 0; n < kRecords; ++n) {
      records.AddRecord(false, true);
      records.SyncTypes();
      std::string key;
      for (int k = 0; k < 8; ++k) key += static_cast<char>(letter(rng));
      // Records 0, 3, 6 and so on start with a capital, so the sorts meet keys in mixed case.
      if (n % 3 == 0) key[0] = static_cast<char>(key[0] - 'a' + 'A');
      records.m_work.m_strKey = key + std::to_string(1990 + n % 30);
      records.m_work.SetField(0, "Smith, John and M\xC3\xBCller, Hans");
      records.m_work.SetField(1, "On the analysis of record " + std::to_string(n));
      records.m_work.SetField(2, "#jacm");
      records.m_work.SetField(3, "#" + std::to_string(1990 + n % 30));
      records.StoreRecord();
    }
    records.GoFirst(true);
  }
};

// Built at the first call, which the benchmarks make before their timed loops.
Databases& Shared() {
  static Databases db;
  return db;
}

// Building and freeing the databases is outside the timing: it is no part
// of sorting and costs as much again.
void BM_SortByKey(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto db = std::make_unique<Databases>();
    state.ResumeTiming();
    db->records.StoreRecord();
    db->records.SortByKey();
    db->records.GoFirst(true);
    state.PauseTiming();
    // Freed here by hand; left to the end of the scope, it would happen with the clock running.
    db.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SortByKey)->Unit(benchmark::kMillisecond)->Apply(bench::Iterations<3>);

void BM_SortWithCompareKeys(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto db = std::make_unique<Databases>();
    state.ResumeTiming();
    db->records.Sort(CompareKeys);
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SortWithCompareKeys)->Unit(benchmark::kMillisecond)->Apply(bench::Iterations<3>);

void BM_FindMarkAll(benchmark::State& state) {
  CBibDatabase& records = Shared().records;
  int field = 0;
  int position = 0;
  for (auto _ : state) {
    const bool found = records.Find(field, position, "record 99999", true, false, false, false, true);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindMarkAll)->Unit(benchmark::kMillisecond);

// The text is in the title of the last record only. Going back to the first record is part of the
// timing and makes each search cross the whole list.
void BM_FindFirstMatchAtEnd(benchmark::State& state) {
  CBibDatabase& records = Shared().records;
  int field = 0;
  int position = 0;
  for (auto _ : state) {
    records.GoFirst(true);
    const bool found = records.Find(field, position, "record 99999", true, false, true, false, false);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindFirstMatchAtEnd)->Unit(benchmark::kMillisecond);

// An iteration is two moves, so the reported time is for the pair.
void BM_GoToNumberAtEnd(benchmark::State& state) {
  CBibDatabase& records = Shared().records;
  for (auto _ : state) {
    records.GoToNumber(kRecords, true);
    records.GoToNumber(kRecords - 1, true);
  }
}
BENCHMARK(BM_GoToNumberAtEnd);

}  // namespace

BENCHMARK_MAIN();
