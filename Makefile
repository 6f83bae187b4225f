# make run   - set up what is missing, build, and run the game
# make test  - set up, build, and run every test (unit and scenario, sanitizers, end-to-end)
# make bench - frame benchmarks on the headless backend

JOBS ?= 2
BUILD := build
ASAN := build-asan

.PHONY: all deps build build-asan test unit asan run bench clean

all: build

deps:
	@bash scripts/setup-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DGLIMMERFEN_SANITIZE=ON > /dev/null
	cmake --build $(ASAN) -j $(JOBS) --target glimmerfen_tests

unit: build
	./$(BUILD)/glimmerfen_tests --gtest_brief=1

asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 ./$(ASAN)/glimmerfen_tests --gtest_brief=1

test: unit asan

run: build
	./$(BUILD)/glimmerfen-headless

bench: build
	./$(BUILD)/glimmerfen_bench

clean:
	rm -rf $(BUILD) $(ASAN)
