# Kestrava: the two commands of the README, plus the pieces they are made of.
BUILD ?= build
BASELINE ?=
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# make fuzz: a clang build with libFuzzer, each target run for FUZZ_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
# make sanitize: the whole suite on a build with the address and undefined-behaviour sanitizers. -O1 with
# line tables only (-g1) keeps the build and the run affordable on CI's two cores while reports still name
# file and line; the tests themselves need no other flags.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
SANITIZE_CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=Sanitize "-DCMAKE_C_FLAGS_SANITIZE=-O1 -g1" "-DCMAKE_CXX_FLAGS_SANITIZE=-O1 -g1" \
	"-DCMAKE_C_FLAGS=$(SANITIZE_FLAGS)" "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)" \
	"-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
# make soak: random play for SOAK_FRAMES frames on the same sanitizer build.
SOAK_BUILD ?= $(SANITIZE_BUILD)
SOAK_FRAMES ?= 1000000

# make clang: the same build with clang (its own folder; warnings are errors). CLANG_TARGETS=kestrava
# compiles the game alone.
CLANG_BUILD ?= build-clang
CLANG_TARGETS ?= all

# make web: the game for the browser (WebAssembly, WebGL 2) in WEB_BUILD; make web-serve serves it.
WEB_BUILD ?= build-web
WEB_PORT ?= 8080

.PHONY: setup configure build play test sanitize clang trace-hash screenshot-reference bench build-cost fuzz soak clean web web-serve web-test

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

clang: setup
	@cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DKESTRAVA_PCH=OFF -DKESTRAVA_UNITY=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON > /dev/null
	@cmake --build $(CLANG_BUILD) -j $(JOBS) --target $(CLANG_TARGETS)

bench: build
	@bash bench/run_all.sh $(BUILD) $(BASELINE)

# What a clean build costs on two cores, as CI has them (docs/building.md): a new folder under /tmp, no
# ccache, wall and CPU time and each target's share. BUILD_COST_CORES chooses the cores (taskset list).
BUILD_COST_CORES ?= 0,1
build-cost: setup
	@bash tools/build-cost.sh 2 $(BUILD_COST_CORES)

fuzz: setup
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DKESTRAVA_FUZZ=ON > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@bash tools/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) $(SANITIZE_CMAKE_FLAGS) > /dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target kestrava_tests
	@bash tools/sanitize.sh $(SANITIZE_BUILD) $(JOBS)

soak: setup
	@cmake -S . -B $(SOAK_BUILD) $(SANITIZE_CMAKE_FLAGS) > /dev/null
	@cmake --build $(SOAK_BUILD) -j $(JOBS) --target kestrava
	@bash tools/soak.sh $(SOAK_BUILD)/kestrava $(SOAK_FRAMES) $(JOBS)

web:
	@bash scripts/web/build.sh $(WEB_BUILD) $(JOBS)

web-serve: web
	@echo "web: serving $(WEB_BUILD)/ at http://localhost:$(WEB_PORT)/ (Ctrl-C stops)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)

# The browser test always: installs Chromium if missing, builds the web build, runs it (make test runs
# it only when both are already there).
web-test: web
	@bash scripts/setup web-test
	@bash scripts/web/test.sh $(WEB_BUILD)

clean:
	rm -rf $(BUILD)
