# Kestrava: the two commands of the README, plus the pieces they are made of.
BUILD ?= build
BASELINE ?=
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# make fuzz: a clang build with libFuzzer, each target run for FUZZ_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
# make soak: random play for SOAK_FRAMES frames on a build with the address and undefined-behaviour sanitizers.
SOAK_BUILD ?= build-soak
SOAK_FRAMES ?= 1000000

.PHONY: setup configure build play test trace-hash screenshot-reference bench fuzz soak clean

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/kestrava

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The deliberate acts that accept a changed game: the recorded flight's trace hash and the flight's
# reference picture, each written into tests/ for the commit that changed them (docs/building.md).
trace-hash: build
	KESTRAVA_UPDATE_TRACE_HASH=1 ./$(BUILD)/kestrava_tests --gtest_filter='RecordedFlight.*' --gtest_brief=1
	@cmake --build $(BUILD) -j $(JOBS) --target kestrava_tests

screenshot-reference: build
	KESTRAVA_UPDATE_SCREENSHOT=1 ./$(BUILD)/kestrava_tests --gtest_filter='Screenshot.*' --gtest_brief=1

bench: build
	@bash bench/run_all.sh $(BUILD) $(BASELINE)

fuzz: setup
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DKESTRAVA_FUZZ=ON > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@bash tools/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

soak: setup
	@cmake -S . -B $(SOAK_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		"-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
		"-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" > /dev/null
	@cmake --build $(SOAK_BUILD) -j $(JOBS) --target kestrava
	@bash tools/soak.sh $(SOAK_BUILD)/kestrava $(SOAK_FRAMES) $(JOBS)

clean:
	rm -rf $(BUILD)
