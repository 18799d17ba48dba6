// The check for a key another record holds, on 100,000 records: the first
// check, which builds the key index, and every check after it, as the user
// stores records with new keys.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/run_length.h"
#include "model/bib_database.h"

namespace {

constexpr int kRecords = 100000;

struct Databases {
  CBibDatabase definitions;
  CBibDatabase records;

  Databases() {
    definitions.AddRecord(false, false);
    definitions.m_work.m_strTypeName = "article";
    definitions.m_work.SetField(0, "author");
    definitions.m_work.SetField(1, "title");
    definitions.StoreRecord();
    records.m_pTypes = &definitions;
    definitions.GoFirst(false);
    for (int n = 0; n < kRecords; ++n) {
      records.AddRecord(false, true);
      records.m_work.m_strKey = "author" + std::to_string(n) + ":" + std::to_string(1990 + n % 30);
      records.m_work.SetField(0, "Smith, John");
      records.StoreRecord();
    }
    records.GoFirst(true);
  }
};

void BM_FirstCheckBuildsTheIndex(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Databases db;
    db.records.GoToNumber(kRecords / 2, true);
    db.records.m_work.m_strKey = "author7:1997";  // record 8's key
    state.ResumeTiming();
    db.records.StoreRecordCheckingKey();
  }
}
BENCHMARK(BM_FirstCheckBuildsTheIndex)->Unit(benchmark::kMillisecond)->Apply(bench::Iterations<5>);

void BM_StoreWithANewKey(benchmark::State& state) {
  static Databases db;
  CBibDatabase& records = db.records;
  records.GoToNumber(kRecords / 2, true);
  records.StoreRecordCheckingKey();
  int n = 0;
  for (auto _ : state) {
    records.m_work.m_strKey = "fresh" + std::to_string(n++ % 2);
    records.StoreRecordCheckingKey();
  }
}
BENCHMARK(BM_StoreWithANewKey);

void BM_StoreWithASharedKey(benchmark::State& state) {
  static Databases db;
  CBibDatabase& records = db.records;
  const std::string lastKey = records.RecordAt(kRecords - 1)->m_strKey;
  records.GoFirst(true);
  int n = 0;
  for (auto _ : state) {
    // Alternating keeps each store a change of key; the other record is the
    // last, so the walk that finds its number is the longest.
    records.m_work.m_strKey = n++ % 2 ? lastKey : "solo";
    records.StoreRecordCheckingKey();
  }
}
BENCHMARK(BM_StoreWithASharedKey)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
