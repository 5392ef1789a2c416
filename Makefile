BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test run bench clean format

all: build

deps:
	@scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@$(BUILD)/dustrel $(ARGS)

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target bench_detailsheet bench_dashboard
	@QT_QPA_PLATFORM=offscreen $(BUILD)/bench_detailsheet
	@bench/run.sh $(BUILD)/dustrel
	@cmake --build $(BUILD) -j $(JOBS) --target bench_gitrepos && $(BUILD)/bench_gitrepos

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf $(BUILD)
