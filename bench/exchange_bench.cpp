// Reading records of other formats: a CSL-JSON and a RIS text of 1,000 to
// 64,000 items. The time per item must stay the same as the text grows.

#include <benchmark/benchmark.h>

#include <string>

#include "exchange/csl_json.h"
#include "exchange/ris.h"

namespace {

// Builds a JSON array of items that differ only in the number in id and title, so the text grows
// almost in proportion to the count. The comma goes before each item but the first, as JSON allows
// none after the last.
std::string CslJsonText(int items) {
  std::string text = "[\n";
  for (int n = 0; n < items; ++n) {
    if (n > 0) text += ",\n";
    text += "  {\n    \"id\": \"item" + std::to_string(n) +
            "\",\n    \"type\": \"article-journal\",\n"
            "    \"author\": [{\"family\": \"M\xC3\xBCller\", \"given\": \"Anna\"}, {\"family\": \"Lee\", "
            "\"given\": \"Kim\"}],\n"
            "    \"title\": \"A title of some ordinary length for item " +
            std::to_string(n) +
            "\",\n    \"container-title\": \"Journal of Examples\",\n"
            "    \"issued\": {\"date-parts\": [[2001, 5]]},\n    \"page\": \"10-20\"\n  }";
  }
  return text + "\n]\n";
}

// Each record runs from its TY line to its ER line, with CRLF line ends and a blank line after it.
std::string RisText(int items) {
  std::string text;
  for (int n = 0; n < items; ++n)
    text += "TY  - JOUR\r\nAU  - M\xC3\xBCller, Anna\r\nAU  - Lee, Kim\r\nTI  - A title for item " +
            std::to_string(n) +
            "\r\nT2  - Journal of Examples\r\nPY  - 2001\r\nSP  - 10\r\nEP  - 20\r\nER  - \r\n\r\n";
  return text;
}

void BM_ReadCslJson(benchmark::State& state) {
  const std::string text = CslJsonText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(exchange::ReadCslJson(text));
  // Counting items gives a rate per second that can be compared across sizes: it stays level if
  // the time grows linearly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Range takes both ends and the powers of 8 between them, so the sizes are 1,000, 4,096, 32,768
// and 64,000.
BENCHMARK(BM_ReadCslJson)->RangeMultiplier(8)->Range(1000, 64000)->Unit(benchmark::kMillisecond);

void BM_ReadRis(benchmark::State& state) {
  const std::string text = RisText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(exchange::ReadRis(text));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadRis)->RangeMultiplier(8)->Range(1000, 64000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
