# make run         - set up what the game needs, build the game alone, and run it (native Linux)
# make run-windows - the same with the Windows build under Wine
# make test        - set up, build, and run every test (unit and scenario, natively and of the
#                    Windows build under Wine, sanitizers, Valgrind, short fuzzing and soak passes,
#                    end-to-end of the Windows build under Wine and of the native build, each on a
#                    bare X server and under openbox, and a 2-minute pass of the desktop soak)
# make bench        - frame benchmarks on the headless backend, then the game beside a
#                     clear-and-present loop and beside the replay of its own recorded frames on
#                     the real device, and its frame pacing (the Windows build under Wine)
# make bench-native - the same for the native program on this machine's OpenGL, and its first frame
# make memcheck     - the native tests and the headless program under Valgrind (sees inside Bullet)
# make fuzz         - each libFuzzer harness for FUZZ_RUNS inputs (default a million)
# make soak         - a headless run of SOAK_FRAMES frames of seeded random input under the sanitizers
# make soak-desktop - each real program (Windows build under Wine, native build) for SOAK_MINUTES
#                     minutes under the openbox window manager with seeded random xdotool input
# make dist         - the Windows package for players: dist/glimmerfen-<version>-win64.zip
# make dist-linux   - the Linux package for players: dist/glimmerfen-<version>-linux-x86_64.tar.gz
# make dist-deb     - the Debian package for players: dist/glimmerfen_<version>_amd64.deb

SHELL := /bin/bash
JOBS ?= 2
# The folders the CMake presets (CMakePresets.json) build in: linux, linux-asan, mingw, mingw-clang,
# linux-aarch64.
BUILD := build
FUZZ := build-fuzz
ASAN := build-asan
WIN := build-win
WIN_CLANG := build-win-clang
ARM := build-arm
# How the 64-bit ARM build's programs run here: qemu-user, as its toolchain file says (and tells CTest).
ARM_EMULATOR := $(shell sed -n 's/^set(CMAKE_CROSSCOMPILING_EMULATOR \(.*\))$$/\1/p' cmake/aarch64-linux-gnu.cmake)
# The game alone (make run, make dist-linux): no tests, no GoogleTest, no Windows toolchain.
GAME := build-game
# The one version, the project's (CMakeLists.txt); a release tags it v<version>.
VERSION := $(shell sed -n 's/^project.Glimmerfen VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
DIST_ZIP := dist/glimmerfen-$(VERSION)-win64.zip
DIST_LINUX := dist/glimmerfen-$(VERSION)-linux-x86_64.tar.gz
DIST_DEB := dist/glimmerfen_$(VERSION)_amd64.deb

.PHONY: build-arm unit-arm unit-windows-clang unit-clang build-game dist-linux dist-deb check-dist check-dist-linux check-deb journals-across replay-bench soak-desktop-wine soak-desktop-native
.PHONY: all deps build build-asan build-win build-win-clang build-fuzz dist test unit unit-windows asan memcheck fuzz fuzz-short soak soak-short soak-desktop soak-desktop-short e2e e2e-native run run-windows bench bench-native clean readme-shot

all: build

deps:
	@bash scripts/setup-deps.sh

build: deps
	cmake --preset linux > /dev/null
	cmake --build --preset linux -j $(JOBS)

build-asan: deps
	cmake --preset linux-asan > /dev/null
	cmake --build --preset linux-asan -j $(JOBS)

unit: build
	./$(BUILD)/glimmerfen_tests --gtest_brief=1
	bash scripts/check-maths-symbols.sh nm $(BUILD)

asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 ./$(ASAN)/glimmerfen_tests --gtest_brief=1

# Valgrind sees every access, in the program and in Bullet alike. Any error, or a definite leak,
# fails the run.
VALGRIND := valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite
# The long arithmetic-only runs (the 12,000-frame golden digest, the functions against MPFR) are
# left to the other builds: under Valgrind they would take minutes and show no more memory.
MEMCHECK_SKIP := GoldenDigest.*:CorrectlyRounded.RandomArgumentsMatchMpfr:CorrectlyRounded.FusedMultiplyAddMatchesTheCLibrarysExactOne
memcheck: build
	$(VALGRIND) ./$(BUILD)/glimmerfen_tests --gtest_brief=1 --gtest_filter=-$(MEMCHECK_SKIP)
	$(VALGRIND) ./$(BUILD)/glimmerfen-headless > /dev/null

# libFuzzer needs clang (Debian's); the harnesses run the headless program with ASan and UBSan.
# New inputs go to the build folder's corpus, seeds come from fuzz/corpus/ (a crash stops the run
# and leaves its input as crash-* in the current folder).
FUZZ_HARNESSES := config raw_input controller journal session
FUZZ_RUNS ?= 1000000
# The session harness's inputs are whole sessions (about 600 frames on average, recorded and then
# replayed twice), counted apart: 17,000 of them are about 10^7 frames.
FUZZ_SESSIONS ?= 17000
FUZZ_SEED ?= 0
# The same build compiles the unit tests too: the native clang build of them (unit-clang), under
# clang's sanitizers, which check more than GCC's (an out-of-range float converted to an integer).
build-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMERFEN_FUZZ=ON > /dev/null
	cmake --build $(FUZZ) -j $(JOBS) --target $(addprefix glimmerfen_fuzz_,$(FUZZ_HARNESSES)) glimmerfen_tests

unit-clang: build-fuzz
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 ./$(FUZZ)/glimmerfen_tests --gtest_brief=1

fuzz: build-fuzz
	@set -e; for h in $(FUZZ_HARNESSES); do \
	    mkdir -p $(FUZZ)/corpus/$$h; \
	    runs=$(FUZZ_RUNS); [ $$h != session ] || runs=$(FUZZ_SESSIONS); \
	    echo "[fuzz] $$h: $$runs inputs"; \
	    UBSAN_OPTIONS=print_stacktrace=1 ./$(FUZZ)/glimmerfen_fuzz_$$h -runs=$$runs -seed=$(FUZZ_SEED) -max_len=16384 \
	        -print_final_stats=1 $(FUZZ)/corpus/$$h fuzz/corpus/$$h 2>&1 | grep -E '^(stat::(number_of_executed_units|session_frames|frames_run)|#[0-9]+ +DONE)|ERROR|invariant|SUMMARY|crash-' ; \
	    test $${PIPESTATUS[0]} -eq 0; \
	done

# The short pass of make test, with fixed seeds so that a run of make test is repeatable (make fuzz
# and make soak draw new seeds: 0 asks libFuzzer for one).
# Target-specific values rather than a second make, which would build beside the first.
fuzz-short: FUZZ_RUNS = 20000
fuzz-short: FUZZ_SESSIONS = 40
fuzz-short: FUZZ_SEED = 1
fuzz-short: fuzz

SOAK_FRAMES ?= 100000
soak: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 ./$(ASAN)/glimmerfen_soak $(SOAK_FRAMES) $(SOAK_SEED)

soak-short: SOAK_FRAMES = 10000
soak-short: SOAK_SEED = 12345
soak-short: soak

# Each real program on a desktop (Xvfb with openbox), both at the same time, each on its own, under
# seeded random input from xdotool (the end-to-end runner's DesktopSoak test): memory every minute,
# fails on a crash, a hang (no frame for 10 s), a nonzero exit code or memory growing by more than
# 1 MiB after minute SOAK_GROWTH_FROM. Without SOAK_SEED a new seed is drawn (and printed).
SOAK_MINUTES ?= 30
SOAK_GROWTH_FROM ?= 5
soak-desktop: build build-win
	$(MAKE) -j2 -O --no-print-directory soak-desktop-wine soak-desktop-native

# Its two halves (built by soak-desktop): one program each, on a display of its own.
soak-desktop-wine soak-desktop-native: soak-desktop-%:
	bash scripts/e2e.sh soak $(WIN) $(BUILD) $* $(SOAK_MINUTES) "$(SOAK_SEED)" $(SOAK_GROWTH_FROM)

# The pass of make test: two minutes of each program with a fixed seed; crash, hang and exit code
# only (see docs/testing.md: the first minutes' memory is the program warming up).
soak-desktop-short:
	$(MAKE) soak-desktop SOAK_MINUTES=2 SOAK_SEED=12345 SOAK_GROWTH_FROM=0

# The Windows program (mingw-w64 cross build, static, with its own build of third_party/bullet).
build-win: deps
	cmake --preset mingw > /dev/null
	cmake --build --preset mingw -j $(JOBS)

# The unit and scenario tests of the Windows build under Wine: the program and the headless
# backend through mingw-w64's compiler, C runtime and maths library, against the same expectations.
unit-windows: build-win
	bash scripts/unit-windows.sh $(WIN)
	bash scripts/check-maths-symbols.sh x86_64-w64-mingw32-nm $(WIN)

# The same Windows code through clang on the same mingw-w64 runtime, warnings as errors: code only
# one of the two compilers accepts fails here. Its tests run under Wine as the GCC build's do.
build-win-clang: deps
	cmake --preset mingw-clang > /dev/null
	cmake --build --preset mingw-clang -j $(JOBS)

unit-windows-clang: build-win-clang
	bash scripts/unit-windows.sh $(WIN_CLANG)
	bash scripts/check-maths-symbols.sh x86_64-w64-mingw32-nm $(WIN_CLANG)

# The program, the headless backend and the unit tests for 64-bit ARM (Debian's cross GCC and its
# multiarch GoogleTest and MPFR), run under qemu-user: the same bits on another processor. At -O2
# (the preset's), GCC's usual level, which compiles its tests a fifth faster than -O3.
build-arm: deps
	cmake --preset linux-aarch64 > /dev/null
	cmake --build --preset linux-aarch64 -j $(JOBS)

unit-arm: build-arm
	$(ARM_EMULATOR) ./$(ARM)/glimmerfen_tests --gtest_brief=1
	bash scripts/check-maths-symbols.sh aarch64-linux-gnu-nm $(ARM)

# The zip a player downloads (layout and licences: cmake/Package.cmake).
dist: build-win
	rm -rf $(WIN)/package
	cd $(WIN) && cpack -B package > /dev/null
	mkdir -p dist
	cp $(WIN)/package/$(notdir $(DIST_ZIP)) $(DIST_ZIP)
	@echo "$(DIST_ZIP): $$(du -k $(DIST_ZIP) | cut -f1) KiB"

# The zip's layout, line endings, the manifest, version, icon and imports of its glimmerfen.exe and
# the release tag, read by the end-to-end runner (its Package.Zip checks) with no display.
check-dist: dist build
	env -u DISPLAY GLIMMERFEN_PACKAGE=$(abspath $(DIST_ZIP)) GLIMMERFEN_VERSION=$(VERSION) GLIMMERFEN_REPO=$(CURDIR) \
	    ./$(BUILD)/glimmerfen_e2e --gtest_brief=1 --gtest_filter='Package.Zip*'

build-game:
	@bash scripts/setup-deps.sh --game
	cmake --preset linux-game > /dev/null
	cmake --build --preset linux-game -j $(JOBS)

# The tarball a Linux player downloads (layout: cmake/LinuxPackage.cmake).
dist-linux: build-game
	rm -rf $(GAME)/package
	cd $(GAME) && cpack -B package > /dev/null
	mkdir -p dist
	cp $(GAME)/package/$(notdir $(DIST_LINUX)) $(DIST_LINUX)
	@echo "$(DIST_LINUX): $$(du -k $(DIST_LINUX) | cut -f1) KiB"

# The tarball's layout, notices and READMEs, its ~/.local install, and the game started from it
# three ways in a private Xvfb (stopped by process id, pass or fail): the end-to-end runner's
# LinuxPackage suite, its logs in build/check-dist-linux/.
check-dist-linux: dist-linux build
	rm -rf $(BUILD)/check-dist-linux && mkdir -p $(BUILD)/check-dist-linux
	. scripts/xvfb-env.sh && trap glimmerfen_xvfb_stop EXIT && glimmerfen_xvfb_start && \
	GLIMMERFEN_LINUX_PACKAGE=$(abspath $(DIST_LINUX)) GLIMMERFEN_VERSION=$(VERSION) GLIMMERFEN_REPO=$(CURDIR) \
	    GLIMMERFEN_E2E_OUT=$(abspath $(BUILD))/check-dist-linux \
	    timeout 1800 ./$(BUILD)/glimmerfen_e2e --gtest_brief=1 --gtest_filter='LinuxPackage.*'

# The Debian package, from the same build as the tarball (layout: cmake/DebianPackage.cmake).
dist-deb: build-game
	rm -rf $(GAME)/package-deb
	cd $(GAME) && cpack -G DEB -B package-deb > /dev/null
	mkdir -p dist
	cp $(GAME)/package-deb/$(notdir $(DIST_DEB)) $(DIST_DEB)
	@echo "$(DIST_DEB): $$(du -k $(DIST_DEB) | cut -f1) KiB"

# The package checked as built: lintian (any error or warning fails; what it still notes is only
# of its informational kind), appstreamcli (offline: the screenshot's address is not fetched) and
# desktop-file-validate on its metainfo and desktop entry. Then installed with apt, played as a
# player account made for the run, and purged: the end-to-end runner's DebianPackage suite, under
# the apt lock (it installs and removes), its logs in build/check-deb/.
check-deb: dist-deb build
	rm -rf $(BUILD)/check-deb && mkdir -p $(BUILD)/check-deb/unpacked
	lintian --fail-on error,warning $(DIST_DEB)
	dpkg-deb -x $(DIST_DEB) $(BUILD)/check-deb/unpacked
	appstreamcli validate --no-net $(BUILD)/check-deb/unpacked/usr/share/metainfo/*.metainfo.xml
	desktop-file-validate $(BUILD)/check-deb/unpacked/usr/share/applications/glimmerfen.desktop
	. scripts/xvfb-env.sh && trap glimmerfen_xvfb_stop EXIT && glimmerfen_xvfb_start && \
	GLIMMERFEN_DEBIAN_PACKAGE=$(abspath $(DIST_DEB)) GLIMMERFEN_VERSION=$(VERSION) \
	    GLIMMERFEN_E2E_OUT=$(abspath $(BUILD))/check-deb \
	    flock /tmp/glimmerfen-apt.lock ./$(BUILD)/glimmerfen_e2e --gtest_brief=1 --gtest_filter='DebianPackage.*'

# The Windows program under Wine in a private Xvfb, driven with xdotool; the package is unzipped
# into a fresh folder and run from there.
e2e: build build-win dist
	GLIMMERFEN_PACKAGE=$(abspath $(DIST_ZIP)) bash scripts/e2e.sh wine $(WIN) $(BUILD)

# Refreshes the README's screenshot (never part of make test).
readme-shot: build build-win
	bash scripts/e2e.sh wine $(WIN) $(BUILD) --readme-shot docs/glimmerfen.png --gtest_filter='Game.Scene*'

# The native program in a private Xvfb: its backend's tests, then the same runner as e2e.
e2e-native: build
	bash scripts/e2e.sh native $(WIN) $(BUILD)

# Each build's recorded session (left by e2e and e2e-native, which replay each other's) replayed
# where they did not: both in the headless program and in the ARM build's under qemu, the native
# build's at its own pace under Wine, and held on its last frame in both real programs, whose
# pictures are compared (the builds' parity, by region and cell). Anything but "all digests match"
# fails, as does a differing scene.
journals-across: build build-win build-arm
	GLIMMERFEN_ARM_HEADLESS_EXE=$(abspath $(ARM))/glimmerfen-headless GLIMMERFEN_ARM_EMULATOR="$(ARM_EMULATOR)" \
	    bash scripts/e2e.sh across $(WIN) $(BUILD)

# Both real programs timed replaying the same session (by default the native build's from make
# e2e-native), in alternating rounds.
REPLAY_BENCH_JOURNAL ?= $(BUILD)/journals/native.journal
REPLAY_BENCH_ROUNDS ?= 3
replay-bench: build build-win
	bash scripts/e2e.sh replay-bench $(WIN) $(BUILD) $(REPLAY_BENCH_JOURNAL) $(REPLAY_BENCH_ROUNDS)

# Everything, in four steps. The builds come first, one after another: each keeps both cores busy.
# Then the checks that keep one core busy run two at a time (the games rasterise on one thread):
# the unit, sanitizer, fuzzing and package checks, then the two end-to-end runs, each on a display
# of its own, with Wine in the Windows build's alone. Builds beside Wine were tried and left it a
# third of a core (see docs/testing.md). Last the checks that need both runs' sessions, or both cores.
TEST_BUILDS := build build-win build-asan build-fuzz build-win-clang build-arm build-game dist dist-linux dist-deb
TEST_CHECKS := unit unit-windows asan memcheck fuzz-short soak-short check-dist check-dist-linux check-deb unit-windows-clang unit-arm unit-clang
test:
	$(MAKE) $(TEST_BUILDS)
	$(MAKE) -j2 -O --no-print-directory $(TEST_CHECKS)
	$(MAKE) -j2 -O --no-print-directory e2e e2e-native
	$(MAKE) journals-across soak-desktop-short

# The game from the repository root (config.ini and Shaders/ are found there): on the current
# display, or with no display in a private Xvfb with a short scripted demo and a screenshot.
run: build-game
	bash scripts/run.sh native $(GAME)/glimmerfen-native $(GAME)/glimmerfen_demo $(GAME)/run-screenshot.png

# The same with the Windows build under Wine.
run-windows: build-win build-game
	bash scripts/run.sh wine $(WIN)/glimmerfen.exe $(GAME)/glimmerfen_demo $(WIN)/run-screenshot.png

# Then the whole frame and Bullet's tick on the C library's maths (as before the correctly rounded
# functions) and on this build's, in turns, for what exactness costs.
bench: build build-win
	./$(BUILD)/glimmerfen_bench
	@for round in 1 2; do \
	    echo "[bench] round $$round: the C library's maths, then the correctly rounded maths"; \
	    for program in glimmerfen_bench_clibrary glimmerfen_bench; do \
	        ./$(BUILD)/$$program --benchmark_filter='Frame_(WholeFrame|BulletTick|BulletTickMovingPlatforms)/' | \
	            awk '{ print } /WholeFrame.*_median/ { w = $$2 } /BulletTick\/.*_median/ { b = $$2 } \
	                 END { if (b) printf "[bench] '"$$program"': the headless frame is %.2f Bullet ticks\n", w / b }'; \
	    done; \
	done
	bash scripts/e2e.sh device-bench $(WIN) $(BUILD)

# The native program's frame rate beside a plain GL clear-and-swap loop, and its time to the
# first frame (on the display, or in a private Xvfb).
bench-native: build
	bash scripts/bench-native.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN) $(WIN) $(WIN_CLANG) $(FUZZ) $(GAME) dist
