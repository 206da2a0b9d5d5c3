// Micro-benchmarks of the paths that every source line takes: the reader's filter with the
// line normalisation, the instruction lookup and the reading of numbers.

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

#include "source/normalise_line.h"
#include "source/source_reader.h"
#include "translate/instruction_tables.h"
#include "translate/parse_number.h"

namespace kelm {
namespace {

// Lines of every kind the filter treats differently: indentation, tabs, capitals, blanks
// around operands, comments, blank and comment-only lines, data lines.
std::string sampleSource(int lines) {
  constexpr std::array<std::string_view, 8> kLines = {
      "Start:  MOV AX , IA      ; the first statement\n",
      "\tinc ia\n",
      "next:\tLD AL\n",
      "        jne next         ; back\n",
      "\n",
      "; a comment line with some words in it\n",
      "table 1 2 3 4 5 6 7 8 0ffh 101n 17o\n",
      "  \t  \n",
  };
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += kLines[static_cast<std::size_t>(i) % kLines.size()];
  }
  return text;
}

void readAndNormaliseLines(benchmark::State& state) {
  const std::string source = sampleSource(static_cast<int>(state.range(0)));
  AsmSourceReader reader(source);
  std::string line;
  for (auto _ : state) {
    reader.rewind();
    do {
      readNormalisedLine(reader, line);
      benchmark::DoNotOptimize(line.data());
    } while (!reader.atEnd());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(readAndNormaliseLines)->Arg(10000);

// One long line: the cost of a line must not grow faster than its length.
void readOneLongLine(benchmark::State& state) {
  const std::string source = std::string(static_cast<std::size_t>(state.range(0)), 'X') + "\n";
  AsmSourceReader reader(source);
  std::string line;
  for (auto _ : state) {
    reader.rewind();
    readNormalisedLine(reader, line);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(readOneLongLine)->Arg(1 << 16)->Arg(1 << 20);

// Every mnemonic of the table, and as many statements that are none.
void lookupInstructions(benchmark::State& state) {
  std::vector<std::string> statements;
  for (const InstrDef& row : instructionTable) {
    if (!row.mnemonic.empty()) {
      statements.emplace_back(row.mnemonic);
      statements.push_back(std::string(row.mnemonic) + "x");
    }
  }
  for (auto _ : state) {
    for (const std::string& statement : statements) {
      benchmark::DoNotOptimize(lookupInstruction(statement));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(statements.size()));
}
BENCHMARK(lookupInstructions);

void parseNumbers(benchmark::State& state) {
  constexpr std::array<std::string_view, 10> kNumbers = {
      "0", "12", "255", "-1", "0ffh", "0x1Fh", "17o", "101n", "70000", "12z",
  };
  for (auto _ : state) {
    for (const std::string_view text : kNumbers) {
      benchmark::DoNotOptimize(parseNumber(text));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kNumbers.size()));
}
BENCHMARK(parseNumbers);

}  // namespace
}  // namespace kelm
