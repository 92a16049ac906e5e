# Entry points: make, make run, make test, make perf.
BUILD      ?= build
SAN_BUILD  ?= build-san
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
ARGS       ?=

.PHONY: all run test test-fast perf fuzz clean

FUZZ_SECONDS ?= 60
FUZZ_BIN = $(BUILD)/test_case_reader_fuzz

all:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: all
	./$(BUILD)/quorvane $(ARGS)

# Every test, in the normal build and again under ASan and UBSan.
test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=ON -DQUORVANE_PERF=OFF >/dev/null
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

test-fast: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

perf: all
	./$(BUILD)/perf/quorvane_perf

# The test-case reader under libFuzzer with ASan and UBSan, for a bounded time.
fuzz:
	mkdir -p $(BUILD)/fuzz-corpus
	clang++ -std=c++17 -g -O1 -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
		file_io/test_case_reader.cpp tests/fuzz/test_case_reader_fuzz.cpp -o $(FUZZ_BIN)
	./$(FUZZ_BIN) -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -print_final_stats=1 \
		$(BUILD)/fuzz-corpus tests/fuzz/corpus

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
