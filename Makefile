SHELL := /bin/bash
# Entry points: make run, make test, make test-fast, make perf, make fuzz,
# make install, make uninstall. Each first installs what it needs (tools/setup).
BUILD      ?= build
SAN_BUILD  ?= build-san
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
ARGS       ?=
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 30

.PHONY: all run test test-fast perf fuzz install uninstall clean

# The program alone: it needs only a compiler, ncurses, nlohmann-json and simdjson.
all:
	@tools/setup build
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target quorvane

# The program's status is said in words; make itself ends with 0 once the
# program ran, so that a user break does not read like a failed build.
# (Scripts that need the status run build/quorvane itself.)
run: all
	@./$(BUILD)/quorvane $(ARGS); status=$$?; \
	case $$status in \
	0) exit 0 ;; \
	1) words="a measurement or a file failed, or the run could not go on (said above)" ;; \
	2) words="the command line was refused (said above)" ;; \
	48|49) words="the test file could not be made or reopened" ;; \
	51) words="a file named is the test file or the cache fill file" ;; \
	52) words="the test file and the cache fill file do not fit on the drive" ;; \
	102) words="broken by the user during set-up" ;; \
	129) words="ended by SIGHUP" ;; \
	130) words="ended by Ctrl-C" ;; \
	131) words="ended by Ctrl-\\" ;; \
	143) words="ended by SIGTERM" ;; \
	*) words="see EXIT STATUS in quorvane(1)" ;; \
	esac; \
	echo "make run: quorvane ended with status $$status: $$words"

# Everything, with warnings as errors, built and tested; then again under
# ASan and UBSan. The sanitizer build and its tests go on while the first
# build's tests run, which mostly wait on drives and terminals; its output
# follows theirs.
test:
	@tools/setup test
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WERROR=ON \
		-DQUORVANE_TESTS=ON -DQUORVANE_PERF=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=ON -DQUORVANE_WERROR=ON \
		-DQUORVANE_TESTS=ON -DQUORVANE_PERF=OFF >/dev/null
	@failed=0; \
	(cmake --build $(SAN_BUILD) -j $(JOBS) && cd $(SAN_BUILD) && \
		ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)) \
		> $(SAN_BUILD)/test.log 2>&1 & sanitized=$$!; \
	(cd $(BUILD) && ctest --output-on-failure -j $(JOBS)) || failed=1; \
	wait $$sanitized || failed=1; \
	echo "== under ASan and UBSan:"; cat $(SAN_BUILD)/test.log; \
	exit $$failed

# The unit tests alone, in the normal build.
test-fast:
	@tools/setup test
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_WERROR=ON \
		-DQUORVANE_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target quorvane quorvane_tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L unit

perf:
	@tools/setup test
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_PERF=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target quorvane_perf
	./$(BUILD)/perf/quorvane_perf

# Every libFuzzer target for FUZZ_SECONDS each, JOBS of them side by side,
# with whatever clang is here.
FUZZ_TARGETS = test_case_reader_fuzz:test-cases options_fuzz:options dos_names_fuzz:dos-names mount_table_fuzz:mounts \
	compare_report_fuzz:compare-reports compare_results_fuzz:compare-results json_writer_fuzz:json-writer
fuzz:
	@tools/setup fuzz
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DQUORVANE_FUZZ=ON -DQUORVANE_TESTS=OFF -DQUORVANE_PERF=OFF >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(foreach t,$(FUZZ_TARGETS),$(word 1,$(subst :, ,$(t))))
	@printf '%s\n' $(FUZZ_TARGETS) | xargs -P $(JOBS) -I{} bash -c 't={}; name=$${t%%:*}; corpus=$${t##*:}; \
		mkdir -p $(FUZZ_BUILD)/corpus-$$corpus; \
		./$(FUZZ_BUILD)/tests/fuzz/$$name -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -print_final_stats=1 \
			$(FUZZ_BUILD)/corpus-$$corpus tests/fuzz/corpus-$$corpus > $(FUZZ_BUILD)/$$name.log 2>&1; \
		status=$$?; said=$$(echo "fuzz: $$name for $(FUZZ_SECONDS) s"; tail -4 $(FUZZ_BUILD)/$$name.log); \
		printf "%s\n" "$$said"; exit $$status'

# PREFIX (default /usr/local) and DESTDIR as usual.
# The program stripped, the man page and the JSON report's schema, from the
# build in BUILD (of whatever type; a missing one is made as by make all).
install:
	@[ -f $(BUILD)/build.ninja ] || $(MAKE) all
	cmake --build $(BUILD) -j $(JOBS) --target quorvane
	DESTDIR="$(DESTDIR)" cmake --install "$(BUILD)" --prefix "$(PREFIX)" --strip

# The paths are quoted: a DESTDIR or PREFIX with a blank names one place.
uninstall:
	rm -f "$(DESTDIR)$(PREFIX)/bin/quorvane" "$(DESTDIR)$(PREFIX)/share/man/man1/quorvane.1" \
		"$(DESTDIR)$(PREFIX)/share/quorvane/report.schema.json"
	rmdir "$(DESTDIR)$(PREFIX)/share/quorvane" 2>/dev/null || true

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
