BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test sanitize run bench clean format

all: build

deps:
	@scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in
# its own build folder. Leak reports are off: Qt keeps caches until exit.
sanitize: deps
	@cmake -S . -B $(BUILD)-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUSTREL_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)-sanitize -j $(JOBS)
	@cd $(BUILD)-sanitize && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target dustrel
	@$(BUILD)/dustrel $(ARGS)

# Only the program and the benchmarks it runs, not the tests.
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target dustrel bench_detailsheet bench_dashboard bench_gitrepos
	@QT_QPA_PLATFORM=offscreen $(BUILD)/bench_detailsheet
	@bench/run.sh $(BUILD)/dustrel
	@$(BUILD)/bench_gitrepos

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf $(BUILD) $(BUILD)-sanitize
